/*
 * Leads the user through the first settings one step at a time, in a modal dialog whose content
 * area is torn down and rebuilt for each step. draft_ carries the values along: _render_step
 * builds a step's widgets from it, and write_step copies their state back before step_ changes.
 * The widgets live only while their step is shown, so clear_content resets the members that point
 * to them. Finishing the last step hands draft_ to the callback, while cancelling drops it.
 * closeEvent and reject let the window go only once finished_ is set.
 */
#include "app/ui/setup_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/services/window_texts.h"
#include "app/ui/prompter.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/widgets_kit.h"
#include "app/utils/text.h"

namespace pactline::ui {

namespace {

// Indexed by step_, so the order must match the cases in _render_step and write_step. The last
// title belongs to the summary, which is drawn by the default case.
constexpr const char* STEP_TITLES[SetupWizard::STEP_COUNT] = {
    "ようこそ", "保存先フォルダ", "整形ルール ON / OFF", "プレビュー方式", "整形後の自動オープン", "設定の確認",
};

constexpr const char* WELCOME =
    "Quorvel Pactline へようこそ。\n\nこのウィザードでは、最初に必要な4つの設定を行います。\n\n"
    "  1. 整形後ファイルの保存先\n  2. 適用する整形ルール\n  3. プレビュー表示方式\n  4. 整形後にファイルを自動で開くかどうか\n\n"
    "設定はあとから「設定」ボタンで変更できます。";

}  // namespace

SetupWizard::SetupWizard(QWidget* master, const config::Json& current_settings, SettingsCallback on_finish)
    : QDialog(master), on_finish_(std::move(on_finish)) {
  setWindowTitle("Quorvel Pactline — 初回セットアップ");
  setModal(true);
  setFixedSize(640, 520);
  // An empty map, or one that is not an object, starts from the defaults. Any other is taken
  // whole, and keys that no step edits reach the callback unchanged.
  draft_ = (current_settings.is_object() && !current_settings.empty()) ? current_settings
                                                                        : config::get_default_settings();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 16, 16, 16);
  outer->setSpacing(0);
  title_ = ui_label(this, "", {.points = 14, .bold = true});
  outer->addWidget(title_);
  step_label_ = ui_label(this, "", {.points = 9, .color = "#666666"});
  outer->addWidget(step_label_);
  outer->addSpacing(8);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  outer->addWidget(separator);
  outer->addSpacing(12);
  content_ = new QWidget(this);
  content_layout_ = new QVBoxLayout(content_);
  content_layout_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content_, 1);
  outer->addSpacing(12);
  auto* nav = new QHBoxLayout();
  btn_back_ = new QPushButton("戻る", this);
  btn_back_->setObjectName("wizardBack");
  auto* cancel = new QPushButton("キャンセル", this);
  cancel->setObjectName("wizardCancel");
  btn_next_ = new QPushButton("次へ", this);
  btn_next_->setObjectName("wizardNext");
  // Enter goes forward; only a click or Escape cancels.
  btn_back_->setAutoDefault(false);
  cancel->setAutoDefault(false);
  btn_next_->setDefault(true);
  nav->addWidget(btn_back_);
  nav->addSpacing(8);
  nav->addWidget(cancel);
  nav->addStretch(1);
  nav->addWidget(btn_next_);
  outer->addLayout(nav);
  QObject::connect(btn_back_, &QPushButton::clicked, this, [this] { _on_back(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { _on_cancel(); });
  QObject::connect(btn_next_, &QPushButton::clicked, this, [this] { _on_next(); });
  // Has to come last: rendering writes to the title, the step label, the content layout and both
  // navigation buttons.
  _render_step();
}

QString SetupWizard::title_text() const { return title_->text(); }
QString SetupWizard::step_text() const { return step_label_->text(); }
QString SetupWizard::confirmation_text() const { return confirmation_ ? confirmation_->toPlainText() : QString(); }

// Gathers labels at every depth below content_. The summary sits in a text edit and is read
// through confirmation_text instead.
QString SetupWizard::content_text() const {
  QStringList texts;
  for (QLabel* l : content_->findChildren<QLabel*>()) texts << l->text();
  return texts.join("\n");
}

QLabel* SetupWizard::content_label(const QString& text) {
  auto* l = ui_label(content_, text);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  content_layout_->addWidget(l);
  return l;
}

// Resets the members before deleting the widgets, so none is left pointing at a deleted one.
// takeAt returns null on an empty layout, which ends the loop.
void SetupWizard::clear_content() {
  output_dir_ = nullptr;
  rule_boxes_.clear();
  preview_radios_.clear();
  auto_open_yes_ = auto_open_no_ = nullptr;
  confirmation_ = nullptr;
  while (QLayoutItem* item = content_layout_->takeAt(0)) {
    // Deleted at once, so the old labels and boxes are gone before the next step is built. The
    // back and next buttons whose clicks lead here lie outside content_ and are not affected.
    if (QWidget* w = item->widget()) delete w;
    // A nested layout is its own item, so `delete item` below destroys it. Its widgets belong to
    // their parent widget, not to the layout, and need deleting one by one.
    if (QLayout* l = item->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete item;
  }
}

void SetupWizard::_render_step() {
  clear_content();
  // Parsed afresh for each step, so going back shows what write_step stored and the summary shows
  // every choice made so far.
  const config::SettingsView shown = config::read_settings(draft_);
  // step_ counts from 0: the third step has step_ == 2 and is shown as 3.
  step_label_->setText(QString("ステップ %1 / %2").arg(step_ + 1).arg(STEP_COUNT));
  title_->setText(QString::fromUtf8(STEP_TITLES[step_]));
  switch (step_) {
    case 0:
      content_label(QString::fromUtf8(WELCOME));
      break;
    case 1: {
      content_label("整形後の Word ファイルを保存するフォルダを指定してください。\n（空のままにすると、元ファイルと同じフォルダに保存されます）");
      content_layout_->addSpacing(8);
      auto* row = new QWidget(content_);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      output_dir_ = new QLineEdit(row);
      output_dir_->setText(qs(shown.output_dir));
      auto* browse = new QPushButton("参照…", row);
      QObject::connect(browse, &QPushButton::clicked, this, [this] { _choose_dir(); });
      h->addWidget(output_dir_, 1);
      h->addSpacing(6);
      h->addWidget(browse);
      content_layout_->addWidget(row);
      break;
    }
    case 2: {
      content_label("適用したい整形ルールを選んでください。");
      content_layout_->addSpacing(8);
      // Puts an object under enabled_rules as soon as the step opens. `shown` was read before
      // this, so the ticks do not depend on it, and write_step replaces the object on leaving.
      if (!draft_.contains("enabled_rules") || !draft_["enabled_rules"].is_object()) {
        draft_["enabled_rules"] = config::Json::object();
      }
      content_layout_->addWidget(build_rule_grid(content_, shown, rule_boxes_));
      break;
    }
    case 3: {
      content_label("プレビューの表示方式を選択してください。");
      content_layout_->addSpacing(8);
      add_preview_radios(content_, content_layout_, shown, preview_radios_);
      break;
    }
    case 4: {
      content_label("整形が完了したら、整形済みファイルを自動で開きますか？");
      content_layout_->addSpacing(8);
      auto* group = new QButtonGroup(content_);
      auto_open_yes_ = new QRadioButton("はい、自動で開く", content_);
      auto_open_no_ = new QRadioButton("いいえ、開かない", content_);
      group->addButton(auto_open_yes_);
      group->addButton(auto_open_no_);
      auto_open_yes_->setChecked(shown.auto_open_output);
      auto_open_no_->setChecked(!shown.auto_open_output);
      content_layout_->addWidget(auto_open_yes_);
      content_layout_->addWidget(auto_open_no_);
      break;
    }
    // The summary only displays the draft, so write_step has no case for it.
    default: {
      confirmation_ = new QTextEdit(content_);
      confirmation_->setFont(ui_font(10));
      confirmation_->setFrameShape(QFrame::NoFrame);
      confirmation_->setStyleSheet("QTextEdit { background: #fafafa; }");
      confirmation_->setPlainText(qs(services::wizard_confirmation_text(shown)));
      confirmation_->setReadOnly(true);
      content_layout_->addWidget(confirmation_, 1);  // the summary fills its step
      break;
    }
  }
  // clear_content has reset confirmation_, so it is set here only if this call built the summary.
  // The other steps get a stretch that holds their widgets at the top.
  if (!confirmation_) content_layout_->addStretch(1);
  btn_back_->setEnabled(step_ > 0);
  btn_next_->setText(step_ == STEP_COUNT - 1 ? "完了" : "次へ");
}

// Must run while the step's widgets still exist, that is before step_ changes and _render_step
// clears them. rules_from in particular throws if rule_boxes_ has been emptied.
void SetupWizard::write_step() {
  switch (step_) {
    case 1:
      if (output_dir_) draft_["output_dir"] = std::string(text::trim(output_dir_->text().toStdString()));
      break;
    case 2:
      draft_["enabled_rules"] = rules_from(rule_boxes_);
      break;
    case 3:
      for (const auto& [key, radio] : preview_radios_) {
        // With no radio ticked, the draft keeps the mode it had.
        if (radio->isChecked()) draft_["preview_mode"] = key;
      }
      break;
    case 4:
      // The two radios exclude each other, so the "yes" button alone gives the answer.
      if (auto_open_yes_) draft_["auto_open_output"] = auto_open_yes_->isChecked();
      break;
    default:
      break;
  }
}

// Input is kept when going back too, not only when going forward.
void SetupWizard::_on_back() {
  write_step();
  if (step_ > 0) {
    --step_;
    _render_step();
  }
}

void SetupWizard::_on_next() {
  write_step();
  if (step_ < STEP_COUNT - 1) {
    ++step_;
    _render_step();
    return;
  }
  // Set before the callback and done(), so a close request from here on is accepted instead of
  // raising the question about cancelling.
  finished_ = true;
  if (on_finish_) on_finish_(draft_);
  done(QDialog::Accepted);
}

// Reached from the cancel button and from closeEvent. Answering no leaves the step and its input
// as they are. Answering yes ends the dialog through done(), as reject() is overridden here, and
// on_finish_ is not called.
void SetupWizard::_on_cancel() {
  if (prompter().ask_yes_no(this, "確認",
                            "セットアップを中止しますか？\n中止した場合は初期設定で起動し、後から「設定」ボタンで変更できます。")) {
    finished_ = true;
    done(QDialog::Rejected);
  }
}

// output_dir_ is null outside the folder step, hence the checks. The chosen folder goes into the
// entry and reaches draft_ through write_step.
void SetupWizard::_choose_dir() {
  QString start = output_dir_ ? output_dir_->text() : QString();
  if (start.isEmpty()) start = QDir::homePath();
  const QString chosen = prompter().choose_folder(this, "保存先フォルダを選択", start);
  if (!chosen.isEmpty() && output_dir_) output_dir_->setText(chosen);
}

// The close is refused first and the question asked afterwards; if the user agrees, done() inside
// _on_cancel ends the dialog, not this event.
void SetupWizard::closeEvent(QCloseEvent* event) {
  if (finished_) {
    event->accept();
    return;
  }
  event->ignore();
  _on_cancel();
}

void SetupWizard::keyPressEvent(QKeyEvent* event) {
  // No key closes the wizard.
  if (event->key() == Qt::Key_Escape) {
    // QDialog would answer Escape by calling reject(). Accepting the event ends it here, with no
    // question asked.
    event->accept();
    return;
  }
  // Enter still reaches QDialog, which presses the default button, so it moves the wizard on.
  QDialog::keyPressEvent(event);
}

// Does nothing until finished_ is set, so Qt's own ways of dismissing a dialog cannot skip the
// question in _on_cancel.
void SetupWizard::reject() {
  if (finished_) QDialog::reject();
}

// Blocks until the wizard ends; a cancelled one returns without having called on_finish.
void run_setup_wizard(QWidget* master, const config::Json& current_settings, SettingsCallback on_finish) {
  SetupWizard wizard(master, current_settings, std::move(on_finish));
  wizard.exec();
}

}  // namespace pactline::ui
