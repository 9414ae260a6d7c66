#include "app/ui/main_window.h"

#include <new>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/config/settings_view.h"
#include "app/constants.h"
#include "app/core/window_texts.h"
#include "app/services/checks/contract_checker.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/ui/about_dialog.h"
#include "app/ui/change_report_action.h"
#include "app/ui/comparison_preview_panel.h"
#include "app/ui/findings_section.h"
#include "app/ui/help_dialog.h"
#include "app/ui/prompter.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/setup_wizard.h"
#include "app/ui/widgets_kit.h"
#include "app/ui/window_state.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/paths.h"

namespace pactline::ui {

using core::_parse_dnd_paths;
using core::display_error_text;
using core::docx_paths;
using core::engine_error_text;
using core::join_lines;
using core::ParagraphCorrespondence;
using core::unexpected_error_text;

namespace {

// Ends an import or re-analysis however it leaves: the window takes input again and the
// busy cursor set by _begin_busy goes.
struct EndOfLoading {
  bool& loading;
  ~EndOfLoading() {
    loading = false;
    QApplication::restoreOverrideCursor();
  }
};

// The wait cursor for the blocking steps of a handler.
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Everything an import computes before the window takes the document.
struct Loaded {
  std::optional<services::DocumentSession> session;
  std::vector<core::ParagraphStyle> styles;
  std::optional<core::ContentReport> report;
  std::vector<core::FormattingCandidate> candidates;
  std::optional<core::VirtualModel> virtual_model;
  std::vector<core::Finding> findings;
  std::string import_error;   // the message of a refused file
  bool display_failed = false;
  std::exception_ptr unexpected;
};

// One read and one parse; the display model, the notes, the analysis and the right pane's
// model all start from that one document. Runs in the worker thread: touches no widget.
Loaded load_document(const std::string& path, const config::Json& style_options, const config::Json& enabled_rules) {
  Loaded out;
  try {
    try {
      out.session.emplace(services::DocumentSession::open(path));
    } catch (const services::ImportError_& e) {
      out.import_error = e.what();
      return out;
    }
    const docx::WordDocument& document = out.session->document();
    try {
      out.styles = core::extract_display_model(document);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      logging::log_error_with_details(std::string("display_model 抽出失敗: ") + e.what(), e);
      out.display_failed = true;
      return out;
    }
    try {
      out.report = core::build_content_report(document);
    } catch (const std::exception& e) {
      // Without the report the document is still shown; only the notes are missing.
      logging::log_error_with_details("content report failed", e);
    }
    out.candidates = out.session->analyze(style_options, enabled_rules);
    out.findings = checks::check_contract(out.session->document());
    try {
      out.virtual_model.emplace(document, out.candidates);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // The window computes it again and reports what fails there.
      logging::log_error_with_details("virtual model failed", e);
    }
  } catch (...) {
    out.unexpected = std::current_exception();
  }
  return out;
}

// Runs `work` in a thread of its own while the window's event loop goes on painting and
// running its timers; clicks and keys wait until the work is done. What `work` throws is
// thrown here.
template <typename Work>
auto run_in_worker(Work work) -> decltype(work()) {
  decltype(work()) result;
  std::exception_ptr failure;
  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      result = work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  if (!thread->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  thread->wait();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace

MainWindow::MainWindow(config::SettingsManager& settings, bool has_dnd)
    : QWidget(nullptr), settings_(settings), has_dnd_(has_dnd) {
  wizard_launcher = [this] { _launch_wizard(); };
  setObjectName("mainWindow");
  setWindowTitle(APP_NAME);
  _apply_window_icon();
  _build_layout();
  _restore_window_state();
  _refresh_output_dir_label();
  _refresh_summary();
  _update_dnd_status_hint();
  _setup_dnd();
  _setup_shortcuts();
}

void MainWindow::_restore_window_state() {
  const WindowState state = load_window_state();
  last_open_dir_ = state.last_open_dir;
  QScreen* shown_on = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect available = shown_on ? shown_on->availableGeometry() : QRect();
  // Small screens get a window that fits; the layout copes down to the minimum.
  const QSize minimum = clamped_window_size(QSize(1080, 680), available);
  setMinimumSize(minimum);
  resize(clamped_window_size(QSize(1280, 800), available));
  if (!state.geometry.isEmpty() && restoreGeometry(state.geometry)) {
    logging::get_logger().info("window geometry restored");
  }
}

void MainWindow::_save_window_state() { save_window_state({saveGeometry(), last_open_dir_}); }

void MainWindow::_setup_shortcuts() {
  const std::pair<QKeySequence, void (MainWindow::*)()> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::_on_import_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Return), &MainWindow::_on_run_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Enter), &MainWindow::_on_run_clicked},
      {QKeySequence(Qt::Key_F1), &MainWindow::_on_help_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Comma), &MainWindow::_on_settings_clicked},
  };
  for (const auto& [key, handler] : keys) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    const auto method = handler;
    QObject::connect(shortcut, &QShortcut::activated, this, [this, method] {
      // The run key does what the button does, and nothing while the button is off.
      if (method == &MainWindow::_on_run_clicked && !run_button_->isEnabled()) return;
      (this->*method)();
    });
  }
}

void MainWindow::_refresh_title() {
  setWindowTitle(imported_ ? qs(imported_->file_name) + QString::fromUtf8(" — ") + APP_NAME : QString(APP_NAME));
}

MainWindow::~MainWindow() = default;

void MainWindow::_apply_window_icon() {
  auto& log = logging::get_logger();
  const auto icon_path = paths::app_icon_path();
  if (!icon_path) {
    log.info("app icon not found; the default window icon stays");
    return;
  }
  const QIcon icon(qs(*icon_path));
  if (icon.isNull() || icon.availableSizes().isEmpty()) {
    log.warn("app icon rejected: {} (the file could not be read as an icon)", *icon_path);
    return;
  }
  setWindowIcon(icon);
  log.info("app icon applied: {}", *icon_path);
}

void MainWindow::_build_layout() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(_build_header());
  root->addWidget(_build_toolbar());
  root->addWidget(_build_output_row());
  // The split takes what is left, so the bars at the bottom keep their space.
  root->addWidget(_build_main_split(), 1);
  root->addWidget(_build_action_bar());
  auto* line = new QFrame(this);
  line->setFixedHeight(1);
  line->setStyleSheet("background: #dde0e6;");
  root->addWidget(line);
  root->addWidget(_build_status_bar());
}

QWidget* MainWindow::_build_header() {
  auto* header = new QWidget(this);
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(20, 14, 20, 6);
  layout->setSpacing(0);
  layout->addWidget(ui_label(header, APP_NAME, {.points = 18, .bold = true}));
  layout->addSpacing(3);
  layout->addWidget(ui_label(header, APP_TAGLINE, {.points = 10, .color = "#555555"}));
  return header;
}

QWidget* MainWindow::_build_toolbar() {
  auto* bar = new QWidget(this);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(20, 6, 20, 10);
  layout->setSpacing(10);
  struct Button {
    const char* text;
    const char* name;
    const char* tip;
    void (MainWindow::*handler)();
  };
  const Button buttons[] = {
      {"Wordファイルを取り込む", "importButton", "Wordファイルを取り込みます（Ctrl+O）", &MainWindow::_on_import_clicked},
      {"設定", "settingsButton", "設定を開きます（Ctrl+,）", &MainWindow::_on_settings_clicked},
      {"操作方法", "helpButton", "操作方法を表示します（F1）", &MainWindow::_on_help_clicked},
      {"このソフトについて", "aboutButton", nullptr, &MainWindow::_on_about_clicked},
  };
  for (const auto& [text, name, tip, handler] : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(text), bar);
    button->setObjectName(name);
    if (tip) button->setToolTip(QString::fromUtf8(tip));
    button->setFont(ui_font(10));
    const auto method = handler;
    QObject::connect(button, &QPushButton::clicked, this, [this, method] { (this->*method)(); });
    layout->addWidget(button);
  }
  layout->addStretch(1);
  layout->addSpacing(8);
  layout->addWidget(ui_label(bar, QString("v") + APP_VERSION, {.points = 9, .color = "#888888"}));
  return bar;
}

QWidget* MainWindow::_build_output_row() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(20, 4, 20, 0);
  layout->setSpacing(0);
  layout->addWidget(ui_label(row, "保存先:", {.points = 10, .bold = true}));
  layout->addSpacing(6);
  output_dir_label_ = ui_label(row, "", {.points = 10, .color = "#333333"});
  output_dir_label_->setObjectName("outputDirLabel");
  layout->addWidget(output_dir_label_);
  layout->addStretch(1);
  auto* change = new QPushButton("保存先を変更…", row);
  change->setObjectName("changeOutputButton");
  change->setFont(ui_font(10));
  QObject::connect(change, &QPushButton::clicked, this, [this] { _on_change_output_dir(); });
  layout->addWidget(change);
  return row;
}

QWidget* MainWindow::_build_main_split() {
  auto* split = new QWidget(this);
  auto* layout = new QHBoxLayout(split);
  layout->setContentsMargins(20, 10, 20, 10);
  layout->setSpacing(12);

  auto* summary = new QWidget(split);
  summary->setFixedWidth(360);
  auto* col = new QVBoxLayout(summary);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(ui_label(summary, "整形候補サマリー", {.points = 11, .bold = true}));
  col->addSpacing(2);
  file_info_label_ = ui_label(summary, "(まだファイルが取り込まれていません)", {.points = 10, .color = "#444444"});
  file_info_label_->setObjectName("fileInfoLabel");
  file_info_label_->setWordWrap(true);
  file_info_label_->setMaximumWidth(340);
  col->addWidget(file_info_label_);
  col->addSpacing(6);
  summary_text_ = new QTextEdit(summary);
  summary_text_->setObjectName("summaryText");
  summary_text_->setReadOnly(true);
  summary_text_->setFont(ui_font(10));
  summary_text_->setFrameShape(QFrame::NoFrame);
  summary_text_->setStyleSheet("QTextEdit { background: #fafafa; padding: 6px 8px; }");
  summary_text_->setMinimumHeight(6 * QFontMetrics(summary_text_->font()).lineSpacing());
  col->addWidget(summary_text_, 1);
  findings_ = new FindingsSection(summary);
  findings_->on_activate = [this](int paragraph) { _on_finding_activated(paragraph); };
  col->addWidget(findings_);
  col->addSpacing(14);
  for (const char* text : {"✓ 元ファイルは変更されません", "✓ 整形済みWordを別ファイルで保存します", "✓ 契約内容には触れません"}) {
    col->addSpacing(1);
    col->addWidget(ui_label(summary, QString::fromUtf8(text), {.points = 9, .color = "#7c828c"}));
    col->addSpacing(1);
  }
  col->addSpacing(4);
  layout->addWidget(summary);

  summary->setObjectName("summaryColumn");
  preview_ = new ComparisonPreviewPanel(
      split, [this](const std::string& id) { _on_candidate_toggle(id); },
      config::read_settings(settings_.data()).preview_zoom);
  preview_->setObjectName("preview");
  layout->addWidget(preview_, 1);
  return split;
}

QWidget* MainWindow::_build_action_bar() {
  auto* bar = new QFrame(this);
  bar->setObjectName("actionBar");
  bar->setStyleSheet("QFrame#actionBar { background: #f6f7fa; }");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(20, 12, 20, 12);
  layout->setSpacing(0);
  action_stats_label_ = ui_label(bar, "Wordファイルを取り込むと実行できます", {.points = 10, .color = "#1f1f1f"});
  action_stats_label_->setObjectName("actionStatsLabel");
  layout->addWidget(action_stats_label_, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  layout->addWidget(
      ui_label(bar, "元ファイルは変更されません。整形済みWordを別ファイルで保存します。", {.points = 9, .color = "#666666"}));
  layout->addSpacing(16);
  track_changes_box_ = new QCheckBox(TRACK_CHANGES_LABEL, bar);
  track_changes_box_->setToolTip("各変更を Word の変更履歴として記録した別ファイルを保存します。");
  layout->addWidget(track_changes_box_, 0, Qt::AlignVCenter);
  layout->addSpacing(12);
  run_button_ = new QPushButton("整形を実行してWordを保存", bar);
  run_button_->setObjectName("runButton");
  run_button_->setToolTip("整形を実行して保存します（Ctrl+Enter）");
  run_button_->setFont(ui_font(11, true));
  // Off means grey: a dark button with pale text still reads as clickable.
  run_button_->setStyleSheet(
      "QPushButton { background: #23395d; color: #ffffff; border: 0; padding: 10px 22px; }"
      "QPushButton:pressed { background: #1a2942; color: #ffffff; }"
      "QPushButton:disabled { background: #d5d9e0; color: #8a919c; }");
  run_button_->setEnabled(false);
  QObject::connect(run_button_, &QPushButton::clicked, this, [this] { _on_run_clicked(); });
  layout->addWidget(run_button_);
  return bar;
}

QWidget* MainWindow::_build_status_bar() {
  auto* bar = new QWidget(this);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(20, 4, 20, 10);
  status_label_ = ui_label(bar, "準備完了", {.points = 9, .color = "#666666"});
  status_label_->setObjectName("statusLabel");
  layout->addWidget(status_label_);
  layout->addStretch(1);
  if (!has_dnd_) layout->addWidget(ui_label(bar, "（ドラッグ＆ドロップ無効）", {.points = 9, .color = "#a06060"}));
  return bar;
}

void MainWindow::_set_status(const QString& message) {
  status_label_->setText(message);
  logging::get_logger().info("{}", message.toStdString());
}

void MainWindow::_begin_busy(const QString& message) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  _set_status(message);
  // Painted now, before the work starts.
  status_label_->repaint();
}

void MainWindow::_refresh_output_dir_label() {
  output_dir_label_->setText(qs(core::output_dir_label(config::read_settings(settings_.data()))));
}

void MainWindow::_update_dnd_status_hint() {
  if (!has_dnd_) {
    _set_status("ドラッグ＆ドロップ機能を初期化できませんでした。「Wordファイルを取り込む」ボタンをご利用ください。");
  }
}

void MainWindow::_setup_dnd() {
  if (!has_dnd_) return;
  setAcceptDrops(true);
  for (PreviewPane* pane : {preview_->left, preview_->right}) {
    if (!pane || !pane->text) continue;
    pane->text->setAcceptDrops(true);
    pane->text->viewport()->setAcceptDrops(true);
    pane->text->viewport()->installEventFilter(this);
  }
}

std::vector<std::string> MainWindow::dropped_paths(const QMimeData* data) const {
  std::vector<std::string> paths;
  if (!data) return paths;
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      paths.push_back((url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString());
    }
    return paths;
  }
  return _parse_dnd_paths(data->text().toStdString());
}

void MainWindow::_on_drag_enter() { _set_status("ドロップでファイルを取り込みます…"); }
void MainWindow::_on_drag_leave() { _set_status("準備完了"); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  event->acceptProposedAction();
  _on_drag_enter();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  _on_drag_leave();
}

void MainWindow::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  handle_dropped_paths(dropped_paths(event->mimeData()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
      static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
      _on_drag_enter();
      return true;
    case QEvent::DragMove:
      static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
      return true;
    case QEvent::DragLeave:
      _on_drag_leave();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      drop->acceptProposedAction();
      handle_dropped_paths(dropped_paths(drop->mimeData()));
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void MainWindow::handle_dropped_paths(const std::vector<std::string>& paths) {
  _set_status("準備完了");
  const auto docx = docx_paths(paths);
  if (docx.empty()) {
    std::string listed;
    for (std::size_t i = 0; i < paths.size(); ++i) listed += (i ? ", " : "") + paths[i];
    prompter().warning(this, "非対応", qs(".docx ファイルのみ受け付けます。\n（ドロップ内容: " + listed + "）"));
    return;
  }
  if (docx.size() > 1) {
    prompter().info(this, "情報", qs("複数の docx がドロップされました。最初の 1 件を取り込みます:\n" + docx.front()));
  }
  _import_file(docx.front());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (loading_) {
    // The import's worker still writes into this window's handler: close once it is done.
    event->ignore();
    return;
  }
  _save_window_state();
  logging::get_logger().info("アプリ終了");
  event->accept();
}

void MainWindow::run_guarded(const char* what, const std::function<void()>& body) {
  // Anything the workflow does not expect ends the handler, never the window.
  try {
    body();
  } catch (const std::bad_alloc& e) {
    logging::log_error_with_details(std::string("メモリ不足 (") + what + ")", e);
    prompter().error(this, "エラー", "メモリが不足したため処理を中断しました。文書が大きすぎる可能性があります。");
  } catch (const std::exception& e) {
    // The system's wording goes to the log; the user gets a sentence of ours.
    logging::log_error_with_details(std::string("予期せぬエラー (") + what + ")", e);
    prompter().error(this, "エラー", qs(unexpected_error_text()));
  }
}

void MainWindow::_on_import_clicked() {
  run_guarded("import", [this] {
    const QString path = prompter().choose_open_file(
        this, "Wordファイルを選択", {"Word文書 (*.docx)", "すべてのファイル (*.*)"}, last_open_dir_);
    if (!path.isEmpty()) _import_file(path.toStdString());
  });
}

void MainWindow::_import_file(const std::string& path) {
  if (loading_) return;  // one import at a time
  run_guarded("import", [&] {
    const QString previous_status = status_text();
    const config::SettingsView settings = config::read_settings(settings_.data());
    const config::Json style_options = settings.style_options;
    const config::Json enabled_rules = settings.enabled_rules_map();
    Loaded loaded;
    {
      _begin_busy(qs("取り込み中です: " + file_utils::path_string(file_utils::u8path(path).filename())));
      const EndOfLoading restore{loading_};
      loading_ = true;
      loaded = run_in_worker([&] { return load_document(path, style_options, enabled_rules); });
    }
    if (loaded.unexpected) {
      status_label_->setText(previous_status);
      std::rethrow_exception(loaded.unexpected);  // reported by run_guarded
    }
    if (!loaded.import_error.empty()) {
      status_label_->setText(previous_status);
      prompter().error(this, "読み込みエラー", qs(loaded.import_error));
      return;
    }
    if (loaded.display_failed) {
      status_label_->setText(previous_status);
      prompter().error(this, "表示エラー", qs(display_error_text()));
      return;
    }
    // Only now does the window take the new document.
    session_ = std::move(loaded.session);
    imported_ = session_->imported();
    original_styles_ = std::move(loaded.styles);
    content_report_ = std::move(loaded.report);
    last_open_dir_ = qs(file_utils::path_string(file_utils::u8path(imported_->src_path).parent_path()));
    candidates_ = std::move(loaded.candidates);  // the buffer moves: the model's record of it stays true
    virtual_ = std::move(loaded.virtual_model);
    virtual_ready_ = virtual_.has_value();
    findings_->show_findings(std::move(loaded.findings));
    file_info_label_->setText(
        qs(core::file_info_text(imported_->file_name, imported_->file_size, imported_->paragraph_count)));
    _refresh_title();
    _refresh_preview();
    _refresh_summary();
    _refresh_action_bar();
    _set_status(qs("取り込み完了: " + imported_->file_name + " / 候補 " + std::to_string(candidates_.size()) + " 件"));
  });
}

std::vector<core::FormattingCandidate> MainWindow::_analyze(const std::string& path) {
  try {
    BusyCursor busy;
    const config::SettingsView settings = config::read_settings(settings_.data());
    // The imported document is analysed as it was read, never parsed again.
    if (session_ && session_->src_path() == path) {
      return session_->analyze(settings.style_options, settings.enabled_rules_map());
    }
    return services::analyze_document(path, settings.style_options, settings.enabled_rules_map());
  } catch (const services::ImportError_& e) {
    prompter().warning(this, "候補検出エラー", qs(std::string("候補検出中にエラーが発生しました:\n") + e.what()));
    return {};
  }
}

void MainWindow::_reanalyze_if_imported() {
  if (!imported_ || loading_) return;
  {
    _begin_busy("候補を検出し直しています…");
    const EndOfLoading restore{loading_};
    if (session_) {
      // The document as read at import, analysed in the worker like the import itself.
      loading_ = true;
      const config::SettingsView settings = config::read_settings(settings_.data());
      const config::Json style_options = settings.style_options;
      const config::Json enabled_rules = settings.enabled_rules_map();
      auto [found, model] = run_in_worker([&] {
        std::pair<std::vector<core::FormattingCandidate>, std::optional<core::VirtualModel>> out;
        out.first = session_->analyze(style_options, enabled_rules);
        try {
          out.second.emplace(session_->document(), out.first);
        } catch (const std::exception& e) {
          logging::log_error_with_details("virtual model failed", e);  // computed again below
        }
        return out;
      });
      candidates_ = std::move(found);
      virtual_ = std::move(model);
      virtual_ready_ = virtual_.has_value();
    } else {
      candidates_ = _analyze(imported_->src_path);
    }
  }
  _refresh_preview();
  _refresh_action_bar();
}

void MainWindow::_preview_layout(std::vector<int>& left_to_right, BlocksBefore& left_blocks,
                                 BlocksBefore& right_blocks) {
  correspondence_ = paragraph_correspondence(original_styles_->size(), candidates_);
  correspondence_list_ = candidates_.data();
  correspondence_list_size_ = candidates_.size();
  left_to_right = correspondence_->left_to_right;
  _table_blocks(&left_blocks, right_blocks);
}

void MainWindow::_table_blocks(BlocksBefore* left_blocks, BlocksBefore& right_blocks) const {
  if (!content_report_ || !correspondence_) return;
  for (const auto& table : content_report_->inventory.tables) {
    const QString text = qs(core::table_placeholder_text(table));
    const std::size_t before = std::min(table.before_paragraph, original_styles_->size());
    if (left_blocks) (*left_blocks)[static_cast<int>(before)].push_back(text);
    right_blocks[correspondence_->kept_before[before]].push_back(text);
  }
}

void MainWindow::_refresh_preview() {
  if (!original_styles_ || !session_) return;
  if (!virtual_ready_ || !virtual_) virtual_.emplace(session_->document(), candidates_);
  virtual_ready_ = false;
  _index_candidates();
  std::vector<int> left_to_right;
  BlocksBefore left_blocks;
  BlocksBefore right_blocks;
  _preview_layout(left_to_right, left_blocks, right_blocks);
  preview_->show_documents(*original_styles_, virtual_->paragraphs(), core::index_candidates_by_paragraph(candidates_),
                           std::move(left_to_right), std::move(left_blocks), std::move(right_blocks));
}

void MainWindow::_refresh_virtual_only() {
  if (!original_styles_ || !session_) return;
  virtual_.emplace(session_->document(), candidates_);
  std::vector<int> left_to_right;
  BlocksBefore left_blocks;
  BlocksBefore right_blocks;
  _preview_layout(left_to_right, left_blocks, right_blocks);
  preview_->update_states(virtual_->paragraphs(), core::index_candidates_by_paragraph(candidates_),
                          std::move(left_to_right), std::move(right_blocks));
}

void MainWindow::_refresh_switched(const core::FormattingCandidate& switched) {
  if (!original_styles_ || !session_) return;
  if (!virtual_) {
    _refresh_virtual_only();
    return;
  }
  const core::VirtualModel::Change change = virtual_->update(session_->document(), candidates_, switched);
  // Only a removal or a join changes which paragraph shows which, and only within its stretch.
  std::optional<std::vector<int>> left_to_right;
  const bool same_list = correspondence_ && correspondence_list_ == candidates_.data() &&
                         correspondence_list_size_ == candidates_.size() &&
                         correspondence_->left_to_right.size() == original_styles_->size();
  if (!same_list || (!switched.is_document_level() && core::is_destructive(switched.candidate_type))) {
    const auto reach = switched.paragraph_index >= 0 && same_list
                           ? virtual_->reach_of(static_cast<std::size_t>(switched.paragraph_index))
                           : std::nullopt;
    if (!reach || !core::update_correspondence(*correspondence_, candidates_, *reach->candidates, reach->first,
                                               reach->last)) {
      correspondence_ = paragraph_correspondence(original_styles_->size(), candidates_);
      correspondence_list_ = candidates_.data();
      correspondence_list_size_ = candidates_.size();
    }
    left_to_right = correspondence_->left_to_right;
  }
  BlocksBefore right_blocks;
  _table_blocks(nullptr, right_blocks);
  // The markers keep pointing at the same records, so the left page needs only that paragraph.
  preview_->update_switched(switched.paragraph_index, virtual_->paragraphs(), change.first, change.removed,
                            change.inserted, std::move(left_to_right), std::move(right_blocks));
}

void MainWindow::_on_finding_activated(int paragraph_index) {
  if (!original_styles_) return;
  preview_->scroll_to_paragraph(paragraph_index,
                                virtual_paragraph_index(original_styles_->size(), candidates_, paragraph_index));
}

void MainWindow::_refresh_action_bar() {
  tally_ = core::CandidateTally(candidates_);
  _show_action_stats();
}

void MainWindow::_show_action_stats() {
  action_stats_label_->setText(qs(core::action_stats_text_of(imported_ ? &tally_.summary() : nullptr)));
  run_button_->setEnabled(imported_.has_value());
}

void MainWindow::_refresh_summary() {
  tally_ = core::CandidateTally(candidates_);
  _show_summary();
}

void MainWindow::_show_summary() {
  auto lines = imported_ ? services::format_summary_lines(*imported_, tally_)
                         : core::no_document_summary_lines(config::read_settings(settings_.data()));
  if (imported_ && content_report_) {
    for (auto& line : left_alone_lines(*content_report_)) lines.push_back(std::move(line));
  }
  summary_text_->setPlainText(qs(join_lines(lines)));
}

void MainWindow::_on_candidate_toggle(const std::string& cand_id) {
  run_guarded("toggle", [&] {
    core::FormattingCandidate* it = _candidate_by_id(cand_id);
    if (!it) return;
    if (it->is_locked() && !prompter().ask_yes_no(this, "保護候補の解除", qs(unlock_question(*it)))) return;
    if (!tally_.counts(candidates_)) tally_ = core::CandidateTally(candidates_);
    tally_.remove(*it);
    if (it->is_locked()) {
      it->unlock();
      it->enabled = true;
    } else {
      it->enabled = !it->enabled;
    }
    tally_.add(*it);
    _refresh_switched(*it);
    _show_summary();
    _show_action_stats();
  });
}

core::FormattingCandidate* MainWindow::_candidate_by_id(const std::string& id) {
  const auto at = [&]() -> core::FormattingCandidate* {
    const auto it = candidate_index_.find(id);
    if (it == candidate_index_.end() || it->second >= candidates_.size()) return nullptr;
    core::FormattingCandidate& c = candidates_[it->second];
    return c.id == id ? &c : nullptr;
  };
  if (core::FormattingCandidate* found = at()) return found;
  // The list changed since the index was built (or the id is unknown): index it again.
  _index_candidates();
  return at();
}

void MainWindow::_index_candidates() {
  candidate_index_.clear();
  candidate_index_.reserve(candidates_.size());
  for (std::size_t k = 0; k < candidates_.size(); ++k) candidate_index_.try_emplace(candidates_[k].id, k);
}

void MainWindow::_on_change_output_dir() {
  run_guarded("output folder", [this] {
    QString start = qs(config::read_settings(settings_.data()).output_dir);
    if (start.isEmpty()) start = QDir::homePath();
    const QString chosen = prompter().choose_folder(this, "保存先フォルダを選択", start);
    if (chosen.isEmpty()) return;
    settings_.set("output_dir", chosen.toStdString());
    settings_.save();
    _refresh_output_dir_label();
    _set_status("保存先を変更しました。");
  });
}

void MainWindow::_on_run_clicked() {
  run_guarded("run", [this] {
    if (!imported_) {
      prompter().info(this, "情報", "先に Word ファイルを取り込んでください。");
      return;
    }
    if (!prompter().ask_yes_no(this, "整形の実行確認", qs(run_confirmation_text(candidates_)))) return;
    formatting::TrackedResult outcome;
    const formatting::FormattingResult& result = outcome.result;
    const config::SettingsView settings = config::read_settings(settings_.data());
    const std::string& output_dir = settings.output_dir;
    try {
      BusyCursor busy;
      if (track_changes_box_->isChecked()) {
        outcome = session_->format_tracked(output_dir, candidates_, formatting::default_stamp(settings.revision_author));
      } else {
        outcome.result = session_->format(output_dir, candidates_, settings.style_options);
      }
    } catch (const formatting::FormattingEngineError& e) {
      logging::log_error_with_details("整形エラー", e);
      prompter().error(this, "整形エラー", qs(engine_error_text(e.what(), output_dir)));
      return;
    } catch (const std::system_error& e) {
      // The output folder could not be made or written: the system's words go to the log only.
      logging::log_error_with_details("整形エラー", e);
      prompter().error(this, "整形エラー", qs(engine_error_text("保存に失敗しました", output_dir)));
      return;
    }
    const auto protection = _build_protection_summary(candidates_);
    const std::string file_name = file_utils::path_string(file_utils::u8path(result.output_path).filename());
    _set_status(qs(core::saved_status_text(file_name, result.applied, result.skipped_disabled)));
    show_completion_report(this,
                           core::completion_report(result.summary_lines(), result.applied, result.skipped_disabled,
                                                   result.output_path, protection),
                           imported_->src_path, outcome, candidates_, services::paragraph_places(session_->document()));
    if (settings.auto_open_output && !prompter().open_path(qs(result.output_path))) {
      prompter().warning(this, "情報", qs(core::auto_open_failed_text()));
    }
  });
}

void MainWindow::show_wizard_if_first_run() {
  if (!settings_.is_first_run()) return;
  QTimer::singleShot(120, this, [this] { wizard_launcher(); });
}

void MainWindow::_launch_wizard() {
  run_setup_wizard(this, settings_.data(), [this](const config::Json& map) { apply_wizard_result(map); });
}

void MainWindow::store_settings(const config::Json& new_settings) {
  settings_.replace(new_settings);
  try {
    settings_.save();
  } catch (const std::exception& e) {
    // The window goes on with the new settings in memory.
    logging::log_error_with_details("settings.json の保存に失敗", e);
    prompter().error(this, "エラー", qs(core::settings_not_saved_text()));
  }
  _refresh_output_dir_label();
}

void MainWindow::apply_wizard_result(const config::Json& new_settings) {
  run_guarded("wizard", [&] {
    store_settings(new_settings);
    _reanalyze_if_imported();
    _refresh_summary();
    _set_status("初期設定を保存しました。");
  });
}

void MainWindow::apply_saved_settings(const config::Json& new_settings) {
  run_guarded("settings", [&] {
    store_settings(new_settings);
    preview_->set_zoom(config::read_settings(settings_.data()).preview_zoom);
    _reanalyze_if_imported();
    _refresh_summary();
    _set_status("設定を保存しました。");
  });
}

void MainWindow::_on_settings_clicked() {
  open_settings_dialog(this, settings_.data(), [this](const config::Json& map) { apply_saved_settings(map); });
}

void MainWindow::_on_help_clicked() { show_help(this); }
void MainWindow::_on_about_clicked() { show_about(this); }

QString MainWindow::status_text() const { return status_label_->text(); }
QString MainWindow::file_info_text() const { return file_info_label_->text(); }
QString MainWindow::summary_text() const { return summary_text_->toPlainText(); }
QString MainWindow::action_stats_text() const { return action_stats_label_->text(); }
QString MainWindow::output_dir_text() const { return output_dir_label_->text(); }
bool MainWindow::run_enabled() const { return run_button_->isEnabled(); }

}  // namespace pactline::ui
