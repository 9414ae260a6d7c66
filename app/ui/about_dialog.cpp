/*
 * Builds the modal box with the program's name, version, description and disclaimer, and a button
 * that opens the log folder. The constructor stacks the widgets from top to bottom and then
 * centers the dialog. The text boxes get a fixed height computed from the dialog's width and side
 * margins, so these numbers have to change together. If the log folder cannot be opened, its path
 * is shown for opening by hand.
 */
#include "app/ui/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/constants.h"
#include "app/ui/prompter.h"
#include "app/ui/widgets_kit.h"
#include "app/utils/logger.h"
#include "app/utils/paths.h"

namespace pactline::ui {

// The 560 is the width that `_section_box` wraps its text for.
AboutDialog::AboutDialog(QWidget* master) : InfoDialog(master, "このソフトについて", 560, 600) {
  _build();
  _center_on_master(master);
}

QLabel* AboutDialog::_section_label(QWidget* parent, const QString& text) {
  return ui_label(parent, text, on_white("#1a2942", 10, true));
}

QTextEdit* AboutDialog::_section_box(QWidget* parent, const QString& text, int height) {
  auto* box = new QTextEdit(parent);
  box->setFont(ui_font(10));
  box->setStyleSheet(
      "QTextEdit { background: #f6f7fa; color: #1f1f1f; border: 1px solid #e0e3ea; padding: 8px 12px; }");
  box->setPlainText(text);
  box->setReadOnly(true);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // As high as the text needs once wrapped at the dialog's width, and never less than `height` lines.
  const QFontMetrics metrics(box->font());
  const int margin = static_cast<int>(std::ceil(box->document()->documentMargin()));
  // Takes off the layout's side margins, the box's side padding, its two 1 px borders and the
  // document margin. With a document margin of 4 that is 560 - 48 - 24 - 2 - 8 = 478.
  const int inner_width = 560 - 2 * 24 - 2 * 12 - 2 - 2 * margin;
  // The height of 100000 is only a generous bound; the measured height depends on the wrapped
  // text.
  const int wrapped = metrics.boundingRect(QRect(0, 0, inner_width, 100000), Qt::TextWordWrap, text).height();
  const int lines = std::max(wrapped / std::max(1, metrics.lineSpacing()), 1);
  // Slack for the rounding of the line layout: a few pixels short and a scroll bar shows.
  box->setFixedHeight(std::max(lines, std::min(height, lines)) * metrics.lineSpacing() + 2 * margin + 2 * 8 + 2 + 12);
  return box;
}

void AboutDialog::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 22, 24, 22);
  outer->setSpacing(0);
  outer->addWidget(ui_label(this, APP_NAME, on_white("#1a2942", 17, true)));
  outer->addSpacing(2);
  outer->addWidget(ui_label(this, QString("Version %1").arg(APP_VERSION), on_white("#777777", 10)));
  outer->addSpacing(12);
  auto* tagline = ui_label(this, APP_TAGLINE, on_white("#444444", 10, false, true));
  tagline->setWordWrap(true);
  // Stays within the 512 px that the side margins leave of 560.
  tagline->setMaximumWidth(500);
  outer->addWidget(tagline);
  outer->addSpacing(12);
  outer->addWidget(_section_box(this, ABOUT_DESCRIPTION, 3));
  outer->addSpacing(12);
  outer->addWidget(_section_label(this, "ご利用上の注意・免責事項"));
  outer->addSpacing(4);
  outer->addWidget(_section_box(this, DISCLAIMER_TEXT, 5));
  outer->addSpacing(10);
  auto* row = new QHBoxLayout();
  row->addWidget(ui_label(this, APP_DESCRIPTION, on_white("#555555", 9)));
  row->addStretch(1);
  row->addWidget(ui_label(this, APP_COPYRIGHT, on_white("#777777", 9)));
  outer->addLayout(row);
  outer->addSpacing(2);
  outer->addWidget(ui_label(this, QString("発行元: %1").arg(APP_VENDOR), on_white("#888888", 9)));
  outer->addSpacing(2);
  auto* report = ui_label(this, "不具合の報告先：この版では連絡先を設けていません。問題が起きたときは下の「ログフォルダを開く」で記録（app.log）を確かめてください。",
                          on_white("#888888", 9));
  report->setWordWrap(true);
  report->setMaximumWidth(500);
  outer->addWidget(report);
  outer->addSpacing(14);
  // Takes up spare height, so the buttons stay at the bottom edge.
  outer->addStretch(1);
  auto* buttons = new QHBoxLayout();
  auto* logs = new QPushButton("ログフォルダを開く", this);
  QObject::connect(logs, &QPushButton::clicked, this, [this] { _open_log_folder(); });
  buttons->addWidget(logs);
  buttons->addStretch(1);
  buttons->addWidget(make_close_button());
  outer->addLayout(buttons);
  // Keyboard input goes to the close button at first, not to a text box or the log button.
  close_button_->setFocus();
}

void AboutDialog::_open_log_folder() {
  paths::ensure_user_dirs();
  const std::string folder = paths::log_dir();
  bool opened = false;
  try {
    opened = prompter().open_path(qs(folder));
    // Turns a plain refusal into an exception, so that both kinds of failure are logged and
    // reported by the one handler below.
    if (!opened) throw std::runtime_error("the desktop did not open the folder");
  } catch (const std::exception& e) {
    logging::log_error_with_details("ログフォルダを開けませんでした: " + folder, e);
    prompter().warning(this, "情報",
                       qs("ログフォルダを自動で開けませんでした。\n以下のパスを直接開いてください。\n\n" + folder));
  }
}

// `exec` blocks until the dialog is closed, so it can live on the stack; its child widgets are
// destroyed with it.
void show_about(QWidget* master) {
  AboutDialog dialog(master);
  dialog.exec();
}

}  // namespace pactline::ui
