/*
 * Runs the main window: it builds the widgets, takes in a Word document, shows the original beside
 * the formatted result with the list of candidates, and saves the outcome. An import goes through
 * _import_file, which loads in a worker thread by way of _run_in_worker and then hands the result
 * to workbench_, from which the pages, the list, the summary and the action bar are filled.
 * Switching a candidate changes workbench_ first and refreshes the views after it. loading_ keeps
 * a second import or re-analysis from starting, and taking_in_ lets the event loop turn between
 * display steps. virtual_, correspondence_ and tally_ are derived from the current candidates, so
 * a change to the candidates must bring them up to date before the views are drawn.
 */
#include "app/ui/main_window.h"

#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QThreadPool>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/config/settings_view.h"
#include "app/config/style_options.h"
#include "app/constants.h"
#include "app/services/window_texts.h"
#include "app/services/checks/contract_checker.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/ui/about_dialog.h"
#include "app/ui/change_report_action.h"
#include "app/ui/comparison_preview_panel.h"
#include "app/ui/findings_section.h"
#include "app/ui/help_dialog.h"
#include "app/ui/prompter.h"
#include "app/ui/proposal_list.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/setup_wizard.h"
#include "app/ui/widgets_kit.h"
#include "app/ui/window_state.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/paths.h"

namespace pactline::ui {

using services::_parse_dnd_paths;
using services::display_error_text;
using services::docx_paths;
using services::engine_error_text;
using services::join_lines;
using services::unexpected_error_text;

namespace {

// Ends an import or re-analysis however it leaves: the window takes input again and the
// busy cursor set by _begin_busy goes.
struct EndOfLoading {
  // A reference to the flag of the window, so an instance must stay a local of a method and not
  // outlive the window.
  bool& loading;
  ~EndOfLoading() {
    loading = false;
    QApplication::restoreOverrideCursor();
  }
};

// After the whole right-hand model was made (an import, a re-analysis, a switch of many): the
// copy of the tree it was made on and the rest of that scratch were freed, but the heap keeps
// their pages, scattered among live ones, unless told to give them back.
// `now`: in the calling thread, else in the background, off the window's thread (a large heap
// takes tens of milliseconds).
void give_back_free_memory(bool now = false) {
#if defined(__GLIBC__)
  if (now) {
    malloc_trim(0);
  } else {
    // The job captures nothing, so it may still run after the window that asked for it is gone.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
  }
#else
  (void)now;
#endif
}

// Lowers a flag however the scope that raised it leaves.
struct LoweredOnExit {
  // The guard does not raise the flag itself; whoever creates it sets the flag.
  bool& flag;
  ~LoweredOnExit() { flag = false; }
};

// The wait cursor for the blocking steps of a handler.
struct BusyCursor {
  // Qt keeps override cursors on a stack, so this pair may be nested in another one as long as
  // each set has its restore.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// While a document loads, the user's clicks, keys and drops are dropped, never kept for
// the next document; only `allowed` (the abort button) still takes them.
class InputBlocker final : public QObject {
 public:
  // Installed on the application, the filter sees an event before the object it is meant for does.
  // With a null `allowed` no object is exempt.
  explicit InputBlocker(QWidget* allowed) : allowed_(allowed) { qApp->installEventFilter(this); }
  ~InputBlocker() override { qApp->removeEventFilter(this); }

 protected:
  // Returning true swallows the event. Input and drag events are listed by type; the rest, such as
  // paints, timers and close requests, passes through, so the window keeps drawing itself during
  // the wait.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::Wheel:
      case QEvent::ToolTip:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        // isWidgetType() has to come before the cast: the filter also gets events for objects that
        // are not widgets, and isAncestorOf needs a real QWidget.
        if (allowed_ && (watched == allowed_ || (watched->isWidgetType() && allowed_->isAncestorOf(static_cast<QWidget*>(watched))))) {
          return false;
        }
        return true;
      default:
        return false;
    }
  }

 private:
  QWidget* allowed_;
};

// What an import hands back from its worker; shared, so that an abandoned import can finish
// after the window stopped waiting for it.
struct LoadJob {
  std::string path;
  // The settings are copied here on the window's thread, so the worker does not read the settings
  // manager while the window might change it.
  config::Json style_options;
  config::Json enabled_rules;
  // Runs in the worker before the load starts; an empty function is skipped.
  std::function<void()> hook;
  services::Workbench::Loaded loaded;
  // Stays empty when the load failed or brought no model; _refresh_preview then builds the pages
  // itself.
  std::optional<MainWindow::PreparedPages> pages;
};

}  // namespace

// The order of the calls matters. _build_layout makes the widgets that the later calls write to,
// and _refresh_recent_menu needs both the button from the layout and the list from
// _restore_window_state. wizard_launcher is a replaceable function, set here to the real wizard.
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
  _refresh_recent_menu();
}

// Sets the defaults first and then lets a saved geometry override them, so a missing or refused
// geometry leaves a window of 1280 x 800, clamped to the screen.
void MainWindow::_restore_window_state() {
  const WindowState state = load_window_state();
  last_open_dir_ = state.last_open_dir;
  recent_files_ = state.recent_files;
  // Without a screen of its own the window falls back to the primary one; with none at all the
  // available area is an empty rectangle.
  QScreen* shown_on = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect available = shown_on ? shown_on->availableGeometry() : QRect();
  // Small screens get a window that fits; the layout copes down to the minimum.
  const QSize minimum = clamped_window_size(QSize(1080, 680), available);
  setMinimumSize(minimum);
  resize(clamped_window_size(QSize(1280, 800), available));
  // restoreGeometry returns false for data it cannot use, and in that case the size set above
  // stays.
  if (!state.geometry.isEmpty() && restoreGeometry(state.geometry)) {
    logging::get_logger().info("window geometry restored");
  }
}

void MainWindow::_save_window_state() { save_window_state({saveGeometry(), last_open_dir_, recent_files_}); }

// Builds the menu anew from recent_files_. clear() deletes the actions the menu owns, and their
// connections go with them, so repeated calls do not pile up handlers. An empty list turns the
// button off.
void MainWindow::_refresh_recent_menu() {
  QMenu* menu = recent_button_->menu();
  menu->clear();
  for (const QString& path : recent_files_) {
    QAction* action = menu->addAction(path);
    // The path is captured by value, since the loop variable refers into recent_files_, which the
    // next import replaces.
    QObject::connect(action, &QAction::triggered, this, [this, path] { _import_file(path.toStdString()); });
  }
  recent_button_->setEnabled(!recent_files_.isEmpty());
}

// Binds keys to the same handlers the buttons use. Return and the keypad's Enter are separate keys
// in Qt, hence two entries for the run, and redo answers to both Ctrl+Y and Ctrl+Shift+Z.
void MainWindow::_setup_shortcuts() {
  const std::pair<QKeySequence, void (MainWindow::*)()> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::_on_import_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Return), &MainWindow::_on_run_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Enter), &MainWindow::_on_run_clicked},
      {QKeySequence(Qt::Key_F1), &MainWindow::_on_help_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Comma), &MainWindow::_on_settings_clicked},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::_on_undo},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &MainWindow::_on_redo},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindow::_on_redo},
  };
  for (const auto& [key, handler] : keys) {
    auto* shortcut = new QShortcut(key, this);
    // The key works whichever child widget has the focus, as long as this window is the active
    // one.
    shortcut->setContext(Qt::WindowShortcut);
    // A plain local to capture, because capturing a structured binding in a lambda is not accepted
    // by every compiler.
    const auto method = handler;
    QObject::connect(shortcut, &QShortcut::activated, this, [this, method] {
      // The run key does what the button does, and nothing while the button is off.
      if (method == &MainWindow::_on_run_clicked && !run_button_->isEnabled()) return;
      (this->*method)();
    });
  }
}

void MainWindow::_refresh_title() {
  setWindowTitle(imported() ? qs(imported()->file_name) + QString::fromUtf8(" — ") + APP_NAME : QString(APP_NAME));
}

MainWindow::~MainWindow() {
  // An import the user stopped waiting for still runs; it owns what it touches, but not the thread.
  for (QThread* thread : abandoned_) {
    // Blocks until the abandoned work has run out, because destroying a QThread that still runs
    // ends the program. The handler that would take the thread off the list is queued and no event
    // loop turns here, so the list does not change under the loop.
    thread->wait();
    delete thread;
  }
}

void MainWindow::_apply_window_icon() {
  auto& log = logging::get_logger();
  const auto icon_path = paths::app_icon_path();
  if (!icon_path) {
    log.info("app icon not found; the default window icon stays");
    return;
  }
  const QIcon icon(qs(*icon_path));
  // A QIcon made from a path can be non-null although the file could not be read; the empty list
  // of sizes gives that away.
  if (icon.isNull() || icon.availableSizes().isEmpty()) {
    log.warn("app icon rejected: {} (the file could not be read as an icon)", *icon_path);
    return;
  }
  setWindowIcon(icon);
  log.info("app icon applied: {}", *icon_path);
}

// Stacks the rows from top to bottom. The order is also the order of creation: the toolbar exists
// before the proposal list it switches, which _build_toolbar has to allow for.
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
  // One row for each plain button: text, object name, tooltip and handler. A null tip means no
  // tooltip is set.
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
    // The handler tells which row is the import button, so the recent files button lands right
    // after it whatever the order of the table.
    if (handler == &MainWindow::_on_import_clicked) {
      // The last files imported, in a menu beside the import button.
      recent_button_ = new QPushButton("最近のファイル", bar);
      recent_button_->setObjectName("recentFilesButton");
      recent_button_->setToolTip("最近取り込んだファイル（5 件まで）");
      recent_button_->setFont(ui_font(10));
      recent_button_->setMenu(new QMenu(recent_button_));
      // A negative spacer takes 6 off the layout's spacing of 10, which draws the two buttons
      // together as a pair.
      layout->addSpacing(-6);
      layout->addWidget(recent_button_);
    }
  }
  proposals_button_ = new QPushButton("候補一覧", bar);
  proposals_button_->setObjectName("proposalListButton");
  proposals_button_->setToolTip("変更候補の一覧を表示／非表示にします");
  proposals_button_->setFont(ui_font(10));
  proposals_button_->setCheckable(true);
  // Checked before the signal is connected: toggled would call _set_proposal_list_visible, and
  // proposals_ is not made until _build_main_split runs.
  proposals_button_->setChecked(true);
  QObject::connect(proposals_button_, &QPushButton::toggled, this, [this](bool on) { _set_proposal_list_visible(on); });
  layout->addWidget(proposals_button_);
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
  // Left blank here; _refresh_output_dir_label fills it from the settings, in the constructor and
  // after a change of settings.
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

// Builds the summary column on the left and, beside it, the splitter with the pages over the
// proposal list. The callbacks set here are the way back into the window: the pages report a
// candidate by its id, the list by its position, and _on_candidate_toggle turns the first into the
// second.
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
  // Room for six lines of the current font, so the findings below cannot squeeze the summary away
  // on a small screen.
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
  // The pages above, the list of proposals below; the user drags the line between them or
  // closes the list.
  auto* pages_and_list = new QSplitter(Qt::Vertical, split);
  pages_and_list->setObjectName("previewSplitter");
  pages_and_list->setChildrenCollapsible(false);
  preview_ = new ComparisonPreviewPanel(
      pages_and_list, [this](const std::string& id) { _on_candidate_toggle(id); },
      config::read_settings(settings_.data()).preview_zoom);
  preview_->setObjectName("preview");
  // The panel calls this while it fills its pages. Outside the taking in of a document
  // _between_steps does nothing, so a refresh after a switch is not interrupted.
  preview_->between_pages = [this] { _between_steps(); };
  preview_->setMinimumHeight(200);
  proposals_ = new ProposalList(pages_and_list);
  proposals_->setMinimumHeight(140);
  proposals_->on_activate = [this](std::size_t position) { _on_proposal_activated(position); };
  proposals_->on_toggle = [this](std::size_t position) { _on_proposal_toggle(position); };
  // The positions arrive by value, so the handler works on its own vector even if the list's
  // selection changes while a question is open.
  proposals_->on_set_enabled = [this](std::vector<std::size_t> positions, bool enabled) {
    _on_set_enabled(positions, enabled);
  };
  proposals_->on_undo = [this] { _on_undo(); };
  proposals_->on_redo = [this] { _on_redo(); };
  proposals_->on_close = [this] { _set_proposal_list_visible(false); };
  proposals_->between_stretches = [this] { _between_steps(); };
  pages_and_list->addWidget(preview_);
  pages_and_list->addWidget(proposals_);
  pages_and_list->setStretchFactor(0, 3);
  pages_and_list->setStretchFactor(1, 2);
  // The pages take the larger part at first; the splitter keeps the proportion as the window grows.
  pages_and_list->setSizes({640, 360});
  layout->addWidget(pages_and_list, 1);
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
  // Its state is read when the run starts, not when it is clicked, so it needs no handler.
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
      "QPushButton:focus { border: 2px solid #8fb4ff; }"
      "QPushButton:disabled { background: #d5d9e0; color: #8a919c; }");
  // Stays off until _show_action_stats finds an imported document.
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
  progress_ = new QProgressBar(bar);
  progress_->setObjectName("loadProgress");
  progress_->setRange(0, 0);  // no measure of how far: it shows that work goes on
  progress_->setFixedWidth(180);
  progress_->setTextVisible(false);
  progress_->hide();
  layout->addWidget(progress_);
  // Has no handler here. _run_in_worker connects it for the length of one wait and makes it
  // visible if the work can be abandoned.
  abort_button_ = new QPushButton("中止", bar);
  abort_button_->setObjectName("abortButton");
  abort_button_->setToolTip("取り込みを中止して、これまでの文書に戻ります");
  abort_button_->hide();
  layout->addWidget(abort_button_);
  if (!has_dnd_) layout->addWidget(ui_label(bar, "（ドラッグ＆ドロップ無効）", {.points = 9, .color = "#a06060"}));
  return bar;
}

// Writes the message to the log as well. Callers that merely put an earlier text back set the
// label directly, which keeps it from being logged twice.
void MainWindow::_set_status(const QString& message) {
  status_label_->setText(message);
  // The message goes in as an argument, not as the format itself, so braces in a file name are not
  // read as placeholders.
  logging::get_logger().info("{}", message.toStdString());
}

// Pushes a cursor that this method does not take back: the caller must create an EndOfLoading
// right after it, whose destructor does.
void MainWindow::_begin_busy(const QString& message) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  _set_status(message);
  // Painted now, before the work starts.
  status_label_->repaint();
}

// Lets the window paint during the long steps of showing a new document. Handling events in the
// middle of a refresh is acceptable there because _import_file holds loading_ and an InputBlocker
// at the same time; elsewhere taking_in_ is false and the call returns at once.
void MainWindow::_between_steps() {
  if (taking_in_) QCoreApplication::processEvents();
}

void MainWindow::_refresh_output_dir_label() {
  output_dir_label_->setText(qs(services::output_dir_label(config::read_settings(settings_.data()))));
}

void MainWindow::_update_dnd_status_hint() {
  if (!has_dnd_) {
    _set_status("ドラッグ＆ドロップ機能を初期化できませんでした。「Wordファイルを取り込む」ボタンをご利用ください。");
  }
}

// A QTextEdit receives drag events on its viewport, so accepting drops on the window alone would
// not cover the two pages. The window filters those viewports, and a file dropped on a page is
// imported instead of being handled by the text widget.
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

// Accepts whatever is dragged in. The kind of file is checked at the drop, where a message can
// name what was refused.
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

// Does for the viewports of the two pages what the drag and drop handlers above do for the window.
// Returning true keeps the text widget from acting on the event too; other events take the normal
// way.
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
  // A drop is not followed by a leave event, so the text set on entering must be taken back here.
  _set_status("準備完了");
  const auto docx = docx_paths(paths);
  if (docx.empty()) {
    std::string listed;
    // Joins the names with commas and none in front of the first: a.pdf and b.txt are listed as
    // "a.pdf, b.txt".
    for (std::size_t i = 0; i < paths.size(); ++i) listed += (i ? ", " : "") + paths[i];
    prompter().warning(this, "非対応", qs(".docx ファイルのみ受け付けます。\n（ドロップ内容: " + listed + "）"));
    return;
  }
  // Several documents are not queued: of three dropped files the first is imported and the message
  // names it.
  if (docx.size() > 1) {
    prompter().info(this, "情報", qs("複数の docx がドロップされました。最初の 1 件を取り込みます:\n" + docx.front()));
  }
  _import_file(docx.front());
}

// Closing goes ahead only when no import or re-analysis runs and the user agrees to lose unsaved
// choices. The window state is written after both checks, so a refused close saves nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (loading_) {
    // The import's worker still writes into this window's handler: close once it is done.
    event->ignore();
    return;
  }
  if (!_confirm_discard("ウィンドウを閉じる")) {
    event->ignore();
    return;
  }
  _save_window_state();
  logging::get_logger().info("アプリ終了");
  event->accept();
}

// Wraps the body of a user action. std::bad_alloc is caught first because it is itself a
// std::exception, and the general handler would otherwise hide the hint about a large document.
// `what` appears in the log, not in the message. Guards may be nested; the innermost one reports.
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
    // Cancelling the dialog gives an empty path, and nothing happens.
    const QString path = prompter().choose_open_file(
        this, "Wordファイルを選択", {"Word文書 (*.docx)", "すべてのファイル (*.*)"}, last_open_dir_);
    if (!path.isEmpty()) _import_file(path.toStdString());
  });
}

// Runs `work` in a new thread while a local event loop keeps the window alive, and returns once it
// is done. True means the work finished, false that the user aborted; an exception from the work
// is thrown again here. Abortable work must own what it touches, since it may outlast this call.
// Work that cannot be aborted may refer to the caller's locals, because the call then waits for
// its end.
bool MainWindow::_run_in_worker(std::function<void()> work, bool abortable) {
  // Shared with the thread, so an abandoned worker that fails later still has a place to store its
  // exception.
  auto failure = std::make_shared<std::exception_ptr>();
  QThread* thread = QThread::create([work = std::move(work), failure] {
    try {
      work();
    } catch (...) {
      *failure = std::current_exception();
    }
  });
  QEventLoop loop;
  bool aborted = false;
  // finished is emitted from the worker, but the loop belongs to this thread, so quit arrives as a
  // queued event and ends the wait from inside exec().
  QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
  // The lambda refers to locals of this call, which is why the connection is cut as soon as the
  // wait is over.
  const QMetaObject::Connection abort_link = QObject::connect(abort_button_, &QPushButton::clicked, &loop, [&] {
    aborted = true;
    loop.quit();
  });
  // The bar and the button appear only after progress_delay_ms; work that ends sooner does not
  // make them flicker.
  QTimer show_progress;
  show_progress.setSingleShot(true);
  QObject::connect(&show_progress, &QTimer::timeout, this, [this, abortable] {
    progress_->show();
    abort_button_->setVisible(abortable);
  });
  {
    // Lives exactly as long as this block, so input reaches the window again before the outcome is
    // dealt with.
    const InputBlocker blocker(abortable ? abort_button_ : nullptr);
    thread->start();
    show_progress.start(progress_delay_ms);
    // A worker that is already through needs no waiting, so the loop is skipped.
    if (!thread->isFinished()) loop.exec();
  }
  show_progress.stop();
  QObject::disconnect(abort_link);
  progress_->hide();
  abort_button_->hide();
  // If the worker finished just as the user aborted, there is nothing to leave behind: it takes
  // the normal way down and the result is still reported as aborted.
  if (aborted && !thread->isFinished()) {
    // It runs to its end in the background; what it makes is dropped with it.
    QObject::connect(thread, &QThread::finished, thread, [this, thread] {
      // The thread object lives in the window's thread, so with it as context this runs there and
      // abandoned_ needs no lock. A thread still listed when the window goes is waited for in the
      // destructor.
      std::erase(abandoned_, thread);
      thread->deleteLater();
    });
    abandoned_.push_back(thread);
    return false;
  }
  // finished is emitted shortly before the thread has really ended. Deleting the object earlier
  // than that would end the program.
  thread->wait();
  delete thread;
  // The abort comes before the failure: whoever cancelled an import is not shown an error from it.
  if (aborted) return false;
  // Thrown again in the window's thread, where run_guarded can log it and show a dialog.
  if (*failure) std::rethrow_exception(*failure);
  return true;
}

// Warns once for each new problem text. The empty text is remembered as well: after problem A, a
// repaired setting and problem A again, the user is warned a second time, while A twice in a row
// warns once.
void MainWindow::_warn_style_problems(const config::Json& style_options) {
  const std::string problems = config::problem_text(config::StyleOptions::read(style_options), "\n");
  if (problems == warned_style_problems_) return;
  warned_style_problems_ = problems;
  if (problems.empty()) return;
  prompter().warning(this, "設定の確認",
                     qs("設定ファイルの書式の目標に読めない値があります。この設定を使う整形候補は出しません。\n\n" + problems));
}

// True means the caller may go on, either because no choice would be lost or because the user
// agreed. It changes nothing itself.
bool MainWindow::_confirm_discard(const char* what) {
  if (!workbench_.has_unsaved_choices()) return true;
  return prompter().ask_yes_no(this, "確認", qs(services::discard_question(what)));
}

// Imports in two phases. The worker loads the document and prepares the pages while the old
// document stays in place; only when that succeeded does the window take the new one and show it
// step by step. An abort or an error in the first phase therefore leaves the earlier document, its
// choices and its pages as they were.
void MainWindow::_import_file(const std::string& path) {
  if (loading_) return;  // one import at a time
  if (!_confirm_discard("別の文書を取り込む")) return;
  run_guarded("import", [&] {
    // Kept because _begin_busy overwrites the status, and a failed import puts the old text back.
    const QString previous_status = status_text();
    const config::SettingsView settings = config::read_settings(settings_.data());
    auto job = std::make_shared<LoadJob>();
    job->path = path;
    job->style_options = settings.style_options;
    // The warning is a dialog, so it must come before the busy cursor and the input blocker of the
    // load.
    _warn_style_problems(settings.style_options);
    job->enabled_rules = settings.enabled_rules_map();
    job->hook = load_hook;
    bool completed = false;
    {
      _begin_busy(qs("取り込み中です: " + file_utils::path_string(file_utils::u8path(path).filename())));
      // Created right after _begin_busy and before the flag is raised, so an exception from the
      // worker also restores the cursor and lowers loading_.
      const EndOfLoading restore{loading_};
      loading_ = true;
      completed = _run_in_worker(
          [job] {
            if (job->hook) job->hook();
            job->loaded = services::Workbench::load(job->path, job->style_options, job->enabled_rules);
            services::Workbench::Loaded& l = job->loaded;
            // Indexing the candidates and sorting them into reading order is done here in the
            // worker, so the window has less to compute on its own thread.
            if (l.ok() && l.virtual_model) {
              // The candidates' buffer moves into the workbench as it is, so these pointers stay true.
              job->pages.emplace(MainWindow::PreparedPages{
                  l.styles, l.virtual_model->shared(), core::index_candidates_by_paragraph(l.candidates),
                  ProposalTableModel::reading_order(l.candidates)});
            }
            // While the window waits anyway: the copy of the tree the model was made on is gone.
            give_back_free_memory(true);
          },
          true);
    }
    // The worker may still be writing into the job, so nothing of it is read on this path.
    if (!completed) {
      _set_status("取り込みを中止しました。");
      return;
    }
    services::Workbench::Loaded& loaded = job->loaded;
    if (!loaded.import_error.empty()) {
      // Set directly on the label, so the earlier message does not enter the log again.
      status_label_->setText(previous_status);
      prompter().error(this, "読み込みエラー", qs(loaded.import_error));
      return;
    }
    if (loaded.display_failed) {
      status_label_->setText(previous_status);
      prompter().error(this, "表示エラー", qs(display_error_text()));
      return;
    }
    // Taken out before `loaded` is moved into the workbench, which would carry the findings along.
    std::vector<core::Finding> findings = std::move(loaded.findings);
    {
      // A long contract takes a while to show: the event loop runs between the steps, and the
      // user's input is still dropped, as while it loads.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The guards of this block go in reverse order: taking_in_ is lowered first, then input is
      // let through, and last the cursor and loading_ are restored.
      const EndOfLoading restore{loading_};
      loading_ = true;
      const InputBlocker blocker(nullptr);
      taking_in_ = true;
      const LoweredOnExit steps_done{taking_in_};
      // The list and the pages point into the candidates the workbench lets go as it takes the
      // new document: they forget them first, since the steps below let the window paint.
      proposals_->clear();
      preview_->clear();
      // Only now does the window take the new document.
      virtual_ = workbench_.take(std::move(loaded));
      // Tells _refresh_preview that virtual_ already fits these candidates and need not be built
      // again.
      virtual_ready_ = virtual_.has_value();
      last_open_dir_ = qs(file_utils::path_string(file_utils::u8path(imported()->src_path).parent_path()));
      recent_files_ = with_recent_file(recent_files_, qs(imported()->src_path));
      _refresh_recent_menu();
      findings_->show_findings(std::move(findings));
      file_info_label_->setText(
          qs(services::file_info_text(imported()->file_name, imported()->file_size, imported()->paragraph_count)));
      _refresh_title();
      _between_steps();
      // Hands over the pages made in the worker. Their contents are moved out, so the job must not
      // be used for them afterwards.
      _refresh_preview(job->pages ? &*job->pages : nullptr);
      _between_steps();
      _refresh_summary();
      _between_steps();
      _refresh_action_bar();
      _show_history();
    }
    // The earlier document went as the window took this one.
    job.reset();
    give_back_free_memory();
    _set_status(qs("取り込み完了: " + imported()->file_name + " / 候補 " + std::to_string(candidates().size()) + " 件"));
  });
}

// Returns the candidates for a path under the current settings without touching the window's own
// document. A failed import shows a warning and gives an empty list, which the caller cannot tell
// from a document without candidates.
std::vector<core::FormattingCandidate> MainWindow::_analyze(const std::string& path) {
  try {
    // Declared inside the try block, so unwinding restores the cursor before the handler opens its
    // dialog.
    BusyCursor busy;
    const config::SettingsView settings = config::read_settings(settings_.data());
    _warn_style_problems(settings.style_options);
    // The imported document is analysed as it was read, never parsed again.
    if (workbench_.has_document() && workbench_.imported().src_path == path) {
      return workbench_.session().analyze(settings.style_options, settings.enabled_rules_map());
    }
    return services::analyze_document(path, settings.style_options, settings.enabled_rules_map());
  } catch (const services::ImportError_& e) {
    prompter().warning(this, "候補検出エラー", qs(std::string("候補検出中にエラーが発生しました:\n") + e.what()));
    return {};
  }
}

// Analyses the imported document again after a change of settings and reports how many choices
// were carried over. It returns nothing when there is no document or a load is under way. The
// summary is left to the callers, which refresh it in either case.
std::optional<services::Workbench::Reanalysis> MainWindow::_reanalyze_if_imported() {
  if (!workbench_.has_document() || loading_) return std::nullopt;
  _warn_style_problems(config::read_settings(settings_.data()).style_options);
  services::Workbench::Analysis analysis;
  {
    _begin_busy("候補を検出し直しています…");
    const EndOfLoading restore{loading_};
    // The document as read at import, analysed in the worker like the import itself. Not
    // abortable: the work reads the workbench, which must stay while it runs.
    loading_ = true;
    const config::SettingsView settings = config::read_settings(settings_.data());
    const config::Json style_options = settings.style_options;
    const config::Json enabled_rules = settings.enabled_rules_map();
    // The lambda may refer to locals because this work cannot be abandoned. For the same reason
    // the returned flag is not looked at. If the analysis throws, adopt_analysis below is not
    // reached.
    _run_in_worker([&] { analysis = workbench_.analyze(style_options, enabled_rules); }, false);
  }
  // The workbench takes over the new candidates and fills virtual_ through the pointer if it has a
  // model; if not, _refresh_preview builds one.
  const services::Workbench::Reanalysis kept = workbench_.adopt_analysis(std::move(analysis), &virtual_);
  virtual_ready_ = virtual_.has_value();
  _refresh_preview();
  _refresh_action_bar();
  _show_history();
  give_back_free_memory();
  return kept;
}

// Recomputes which original paragraph appears where on the right and keeps the result in
// correspondence_ for later single switches. The caller gets a copy, because the preview takes its
// own.
void MainWindow::_preview_layout(formatting::ParagraphCorrespondence& correspondence, BlocksBefore& left_blocks,
                                 BlocksBefore& right_blocks) {
  const auto& list = candidates();
  correspondence_.emplace(workbench_.original_styles().size(), list);
  // The address and the length of the list stand for its identity. _refresh_switched compares them
  // to learn whether the kept correspondence still belongs to the current candidates.
  correspondence_list_ = list.data();
  correspondence_list_size_ = list.size();
  correspondence = *correspondence_;
  _table_blocks(&left_blocks, right_blocks);
}

// Tables are shown as placeholder texts in front of the paragraph that follows them. The right
// page needs its own index, since removed or joined paragraphs shift what comes after them;
// correspondence_ must therefore be current. A null left_blocks means the left page keeps its
// blocks.
void MainWindow::_table_blocks(BlocksBefore* left_blocks, BlocksBefore& right_blocks) const {
  if (!content_report() || !correspondence_) return;
  for (const auto& table : content_report()->inventory.tables) {
    const QString text = qs(core::table_placeholder_text(table));
    // A table behind the last paragraph is put at the end: with 7 paragraphs, a before_paragraph
    // of 9 becomes 7.
    const std::size_t before = std::min(table.before_paragraph, workbench_.original_styles().size());
    if (left_blocks) (*left_blocks)[static_cast<int>(before)].push_back(text);
    right_blocks[correspondence_->copies_before(before)].push_back(text);
  }
}

// Fills both pages and the list from scratch. The prepared pages are used only together with the
// model that came from the same load; otherwise the parts are made here from the workbench.
void MainWindow::_refresh_preview(PreparedPages* prepared) {
  if (!workbench_.has_document()) return;
  const bool made_with_model = prepared && virtual_ready_ && virtual_;
  if (!virtual_ready_ || !virtual_) virtual_.emplace(workbench_.session().document(), candidates(), workbench_.shared_original_styles());
  // The flag is good for one use: the next full refresh builds the model again unless a new load
  // or analysis has supplied one.
  virtual_ready_ = false;
  formatting::ParagraphCorrespondence correspondence;
  BlocksBefore left_blocks;
  BlocksBefore right_blocks;
  _preview_layout(correspondence, left_blocks, right_blocks);
  _between_steps();
  if (made_with_model) {
    preview_->show_documents(std::move(prepared->original), std::move(prepared->after),
                             std::move(prepared->by_paragraph), std::move(correspondence), std::move(left_blocks),
                             std::move(right_blocks));
  } else {
    preview_->show_documents(workbench_.shared_original_styles(), virtual_->shared(),
                             core::index_candidates_by_paragraph(candidates()), std::move(correspondence),
                             std::move(left_blocks), std::move(right_blocks));
  }
  _between_steps();
  // The list receives pointers into the workbench, not copies, so it has to be cleared or shown
  // anew whenever the workbench replaces its candidates.
  proposals_->show_candidates(&candidates(), &workbench_.article_labels(),
                              made_with_model ? std::move(prepared->list_order) : std::vector<std::size_t>{});
}

// Brings the right page up to date after several candidates were switched at once. The model is
// rebuilt as a whole, which costs more than _refresh_switched but does not depend on how the
// switches affect one another.
void MainWindow::_refresh_virtual_only() {
  if (!workbench_.has_document()) return;
  virtual_.emplace(workbench_.session().document(), candidates(), workbench_.shared_original_styles());
  formatting::ParagraphCorrespondence correspondence;
  BlocksBefore left_blocks;
  BlocksBefore right_blocks;
  _preview_layout(correspondence, left_blocks, right_blocks);
  preview_->update_states(virtual_->shared(), core::index_candidates_by_paragraph(candidates()),
                          std::move(correspondence), std::move(right_blocks));
  // The whole model was made again on a copy of the tree: that memory goes back too.
  give_back_free_memory();
}

// Updates the views after one candidate changed, without building the whole model again. The
// workbench must already hold the new state, because the model is recomputed from the candidates
// as they are now. If no model exists there is nothing to update, and the full way is taken.
void MainWindow::_refresh_switched(const core::FormattingCandidate& switched) {
  if (!workbench_.has_document()) return;
  if (!virtual_) {
    _refresh_virtual_only();
    return;
  }
  const auto& list = candidates();
  const auto& original = workbench_.original_styles();
  // The result says which stretch of right-hand paragraphs was replaced: where it starts, how many
  // went and how many came. The preview redraws by these numbers.
  const formatting::VirtualModel::Change change = virtual_->update(workbench_.session().document(), list, switched);
  // Only a removal or a join changes which paragraph shows which, and only within its stretch.
  std::optional<formatting::ParagraphCorrespondence> correspondence;
  // The kept correspondence may be patched only if it was made for this very list and the same
  // number of paragraphs.
  const bool same_list = correspondence_ && correspondence_list_ == list.data() &&
                         correspondence_list_size_ == list.size() &&
                         correspondence_->source_count() == original.size();
  if (!same_list || (!switched.is_document_level() && core::is_destructive(switched.candidate_type))) {
    // A candidate without a paragraph, or a correspondence made for another list, has no stretch
    // to limit the work to, and the mapping is made anew.
    const auto reach = switched.paragraph_index >= 0 && same_list
                           ? virtual_->reach_of(static_cast<std::size_t>(switched.paragraph_index))
                           : std::nullopt;
    if (!reach ||
        !correspondence_->update(list, *reach->candidates, reach->first, reach->last)) {
      correspondence_.emplace(original.size(), list);
      correspondence_list_ = list.data();
      correspondence_list_size_ = list.size();
    }
    // Left empty when the switch changed formatting only, so the preview is handed a new mapping
    // just when there is one.
    correspondence = *correspondence_;
  }
  BlocksBefore right_blocks;
  // Must follow the update above: the places of the tables on the right are looked up in
  // correspondence_.
  _table_blocks(nullptr, right_blocks);
  // The markers keep pointing at the same records, so the left page needs only that paragraph.
  preview_->update_switched(switched.paragraph_index, virtual_->paragraphs(), change.first, change.removed,
                            change.inserted, std::move(correspondence), std::move(right_blocks));
}

// Scrolls both pages to one original paragraph and marks it. Its place on the right comes from the
// kept correspondence, or from a temporary one if none has been made yet. Findings and proposals
// both end up here.
void MainWindow::_on_finding_activated(int paragraph_index) {
  if (!workbench_.has_document()) return;
  const int right = correspondence_ ? correspondence_->copy_of(paragraph_index)
                                    : formatting::ParagraphCorrespondence(workbench_.original_styles().size(), candidates())
                                          .copy_of(paragraph_index);
  preview_->scroll_to_paragraph(paragraph_index, right);
  preview_->highlight_paragraph(paragraph_index, right);
}

// Counts the candidates anew and then shows the figures. _show_action_stats alone is for callers
// that have already corrected tally_.
void MainWindow::_refresh_action_bar() {
  tally_ = core::CandidateTally(candidates());
  _show_action_stats();
}

void MainWindow::_show_action_stats() {
  // A null summary stands for no document, so the figures of an earlier tally are not shown.
  action_stats_label_->setText(qs(services::action_stats_text_of(imported() ? &tally_.summary() : nullptr)));
  run_button_->setEnabled(imported() != nullptr);
}

void MainWindow::_refresh_summary() {
  tally_ = core::CandidateTally(candidates());
  _show_summary();
}

// Writes the summary from tally_ without recounting, so the tally must fit the candidates. Without
// a document the text comes from the settings alone; with one, the targets follow after a blank
// line, and then what is left alone if a content report exists.
void MainWindow::_show_summary() {
  auto lines = imported() ? services::format_summary_lines(*imported(), tally_)
                          : services::no_document_summary_lines(config::read_settings(settings_.data()));
  if (imported()) {
    lines.emplace_back();
    for (auto& line : services::format_target_lines(config::read_settings(settings_.data()), &candidates())) {
      lines.push_back(std::move(line));
    }
  }
  if (imported() && content_report()) {
    for (auto& line : services::left_alone_lines(*content_report())) lines.push_back(std::move(line));
  }
  summary_text_->setPlainText(qs(join_lines(lines)));
}

void MainWindow::_on_candidate_toggle(const std::string& cand_id) {
  const auto position = workbench_.find(cand_id);
  // An id that no longer belongs to a candidate is ignored.
  if (position) _on_proposal_toggle(*position);
}

// Switches one candidate and corrects the counts by the difference instead of going through the
// whole list. Model and pages follow the workbench, and the undo and redo buttons come last.
void MainWindow::_on_proposal_toggle(std::size_t position) {
  run_guarded("toggle", [&] {
    if (position >= candidates().size()) return;
    const core::FormattingCandidate& c = candidates()[position];
    const bool unlock = c.is_locked();
    // Refusing returns before anything was changed, so the tally and the views still fit.
    if (unlock && !prompter().ask_yes_no(this, "保護候補の解除", qs(services::unlock_question(c)))) return;
    // If the tally was made for another list, adding and subtracting would start from wrong
    // figures, so it is counted anew first.
    if (!tally_.counts(candidates())) tally_ = core::CandidateTally(candidates());
    // The candidate must leave the tally in its old state and come back in its new one. `c` refers
    // to the entry in the list, so after toggle it shows the new state; with remove placed below
    // toggle, the wrong counts would be reduced.
    tally_.remove(c);
    workbench_.toggle(position, unlock);
    tally_.add(c);
    _refresh_switched(c);
    _show_summary();
    _show_action_stats();
    proposals_->states_changed({position});
    _show_history();
  });
}

// Switches many candidates as one action. Locked ones matter only when enabling, and the question
// is asked once for all of them: with 5 positions of which 2 are locked, it speaks of 2. A refusal
// does not cancel the action; it goes on with `unlock` false.
void MainWindow::_on_set_enabled(const std::vector<std::size_t>& positions, bool enabled) {
  run_guarded("switch", [&] {
    if (positions.empty()) return;
    bool unlock = false;
    if (enabled && workbench_.any_locked(positions)) {
      std::size_t locked = 0;
      // Positions beyond the end are not counted, so a stale one is not used to read past the
      // list.
      for (std::size_t k : positions) locked += k < candidates().size() && candidates()[k].is_locked() ? 1 : 0;
      unlock = prompter().ask_yes_no(this, "保護候補の解除", qs(services::bulk_unlock_question(locked)));
    }
    // The result names the candidates that really changed, and the views and the status use that
    // number, not the number asked for.
    const auto changed = workbench_.set_enabled(positions, enabled, unlock);
    _show_switched(changed);
    _set_status(qs(services::bulk_switch_status(changed.size(), enabled)));
  });
}

void MainWindow::_on_undo() {
  // The check is needed because the shortcut can arrive with an empty history, whatever state the
  // list's button is in.
  run_guarded("undo", [this] {
    if (!workbench_.can_undo()) return;
    const auto changed = workbench_.undo();
    _show_switched(changed);
    _set_status(qs("元に戻しました（" + std::to_string(changed.size()) + " 件）"));
  });
}

void MainWindow::_on_redo() {
  run_guarded("redo", [this] {
    if (!workbench_.can_redo()) return;
    const auto changed = workbench_.redo();
    _show_switched(changed);
    _set_status(qs("やり直しました（" + std::to_string(changed.size()) + " 件）"));
  });
}

// Shared end of bulk switches, undo and redo. One changed candidate takes the short way through
// _refresh_switched, several rebuild the model. With none, only the undo and redo buttons are
// refreshed.
void MainWindow::_show_switched(const std::vector<std::size_t>& positions) {
  if (positions.empty()) {
    _show_history();
    return;
  }
  // Counted anew because the states before the change are no longer known here, so the entries
  // cannot be subtracted as in _on_proposal_toggle.
  tally_ = core::CandidateTally(candidates());
  if (positions.size() == 1) {
    _refresh_switched(candidates()[positions.front()]);
  } else {
    _refresh_virtual_only();
  }
  _show_summary();
  _show_action_stats();
  proposals_->states_changed(positions);
  _show_history();
}

void MainWindow::_show_history() { proposals_->set_history(workbench_.can_undo(), workbench_.can_redo()); }

// A document-level candidate has no paragraph to scroll to and gets a status line instead.
void MainWindow::_on_proposal_activated(std::size_t position) {
  if (position >= candidates().size()) return;
  const core::FormattingCandidate& c = candidates()[position];
  if (c.is_document_level()) {
    _set_status("文書全体にかかる候補です（段落はありません）。");
    return;
  }
  _on_finding_activated(c.paragraph_index);
}

// Serves both the toolbar button and the list's own close button. Closing the list unchecks the
// button, whose signal calls this once more with the same value; setChecked then changes nothing,
// emits nothing, and the round ends.
void MainWindow::_set_proposal_list_visible(bool visible) {
  proposals_->setVisible(visible);
  proposals_button_->setChecked(visible);
}

void MainWindow::_on_change_output_dir() {
  run_guarded("output folder", [this] {
    QString start = qs(config::read_settings(settings_.data()).output_dir);
    if (start.isEmpty()) start = QDir::homePath();
    const QString chosen = prompter().choose_folder(this, "保存先フォルダを選択", start);
    // An empty choice means the dialog was cancelled, and the old folder stays.
    if (chosen.isEmpty()) return;
    settings_.set("output_dir", chosen.toStdString());
    settings_.save();
    _refresh_output_dir_label();
    _set_status("保存先を変更しました。");
  });
}

// Asks for confirmation, saves through the workbench with or without tracked changes, and shows
// the report. A failed save ends with a message before the report, so the status line keeps its
// earlier text.
void MainWindow::_on_run_clicked() {
  run_guarded("run", [this] {
    if (!imported()) {
      prompter().info(this, "情報", "先に Word ファイルを取り込んでください。");
      return;
    }
    const config::SettingsView settings = config::read_settings(settings_.data());
    const std::string& output_dir = settings.output_dir;
    const bool tracked = track_changes_box_->isChecked();
    // For the confirmation text: an empty setting means the folder of the source document.
    const std::string folder = output_dir.empty()
                                   ? file_utils::path_string(file_utils::u8path(imported()->src_path).parent_path())
                                   : output_dir;
    if (!prompter().ask_yes_no_default_yes(this, "整形の実行確認", qs(services::run_confirmation_text(candidates(), folder, tracked)))) {
      return;
    }
    formatting::TrackedResult outcome;
    // A reference into outcome, not a copy, so the lines after the save see the result whichever
    // branch below has filled it.
    const formatting::FormattingResult& result = outcome.result;
    try {
      // Ends with the try block, so the error dialogs and the report appear with the normal
      // cursor.
      BusyCursor busy;
      if (tracked) {
        outcome = workbench_.save_tracked(output_dir, formatting::default_stamp(settings.revision_author));
      } else {
        // The plain save fills just the result part; the rest of outcome keeps its defaults when
        // it reaches the report.
        outcome.result = workbench_.save_plain(output_dir, settings.style_options);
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
    const auto protection = services::_build_protection_summary(candidates());
    const std::string file_name = file_utils::path_string(file_utils::u8path(result.output_path).filename());
    _set_status(qs(services::saved_status_text(file_name, result.applied, result.skipped_disabled)));
    show_completion_report(this,
                           services::completion_report(result.summary_lines(), result.applied, result.skipped_disabled,
                                                   result.output_path, protection),
                           imported()->src_path, outcome, candidates(), workbench_.candidate_plans(),
                           workbench_.paragraph_places());
    // The setting is tested first, so open_path is not called when automatic opening is off. A
    // failure to open is a warning, since the file has been saved by then.
    if (settings.auto_open_output && !prompter().open_path(qs(result.output_path))) {
      prompter().warning(this, "情報", qs(services::auto_open_failed_text()));
    }
  });
}

void MainWindow::show_wizard_if_first_run() {
  if (!settings_.is_first_run()) return;
  // The short delay lets the window come up before the wizard covers it. With the window as
  // context the call is dropped if the window goes first, and wizard_launcher is read when the
  // timer fires, so a replacement set until then takes effect.
  QTimer::singleShot(120, this, [this] { wizard_launcher(); });
}

void MainWindow::_launch_wizard() {
  run_setup_wizard(this, settings_.data(), [this](const config::Json& map) { apply_wizard_result(map); });
}

// Replaces the settings in memory and then writes them. The failure is caught here and not left to
// run_guarded, so the callers carry on with the re-analysis and the refresh.
void MainWindow::store_settings(const config::Json& new_settings) {
  settings_.replace(new_settings);
  try {
    settings_.save();
  } catch (const std::exception& e) {
    // The window goes on with the new settings in memory.
    logging::log_error_with_details("settings.json の保存に失敗", e);
    prompter().error(this, "エラー", qs(services::settings_not_saved_text()));
  }
  _refresh_output_dir_label();
}

void MainWindow::apply_wizard_result(const config::Json& new_settings) {
  run_guarded("wizard", [&] {
    // Must come before store_settings: the comparison reads the current settings as the old side,
    // and afterwards both sides would be equal.
    const bool analysis_changes = _analysis_settings_differ(new_settings);
    store_settings(new_settings);
    // Empty when no analysis was needed or no document is open; the status then leaves out the
    // sentence about kept choices.
    const auto kept = analysis_changes ? _reanalyze_if_imported() : std::nullopt;
    // Needed without a re-analysis too, since the summary also shows values from the settings.
    _refresh_summary();
    _set_status(qs("初期設定を保存しました。" + (kept ? services::kept_choices_text(kept->changed_before, kept->kept) : "")));
  });
}

void MainWindow::apply_saved_settings(const config::Json& new_settings) {
  run_guarded("settings", [&] {
    // Only what the analysis reads starts it again: the zoom, the folder and the rest leave the
    // proposals and the choices as they are.
    const bool analysis_changes = _analysis_settings_differ(new_settings);
    store_settings(new_settings);
    preview_->set_zoom(config::read_settings(settings_.data()).preview_zoom);
    const auto kept = analysis_changes ? _reanalyze_if_imported() : std::nullopt;
    _refresh_summary();
    _set_status(qs("設定を保存しました。" + (kept ? services::kept_choices_text(kept->changed_before, kept->kept) : "")));
  });
}

// Compares just the style options and the enabled rules, the two inputs the analysis is given. A
// setting that the analysis starts to read must be added here, or a change to it will not lead to
// new candidates.
bool MainWindow::_analysis_settings_differ(const config::Json& new_settings) const {
  const config::SettingsView now = config::read_settings(settings_.data());
  const config::SettingsView next = config::read_settings(new_settings);
  return now.style_options != next.style_options || now.enabled_rules_map() != next.enabled_rules_map();
}

void MainWindow::_on_settings_clicked() {
  open_settings_dialog(this, settings_.data(), [this](const config::Json& map) { apply_saved_settings(map); });
}

void MainWindow::_on_help_clicked() { show_help(this); }
void MainWindow::_on_about_clicked() { show_about(this); }

// These accessors read the widgets themselves, so they give what the user sees at the moment and
// not a stored copy.
QString MainWindow::status_text() const { return status_label_->text(); }
QString MainWindow::file_info_text() const { return file_info_label_->text(); }
QString MainWindow::summary_text() const { return summary_text_->toPlainText(); }
QString MainWindow::action_stats_text() const { return action_stats_label_->text(); }
QString MainWindow::output_dir_text() const { return output_dir_label_->text(); }
bool MainWindow::run_enabled() const { return run_button_->isEnabled(); }

}  // namespace pactline::ui
