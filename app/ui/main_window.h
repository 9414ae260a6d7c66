#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/config/settings_manager.h"
#include "app/core/candidate_tally.h"
#include "app/core/content_report.h"
#include "app/core/display_model.h"
#include "app/services/formatting/paragraph_correspondence.h"
#include "app/services/formatting/virtual_model.h"
#include "app/services/window_texts.h"
#include "app/services/document_session.h"
#include "app/services/import_service.h"
#include "app/services/workbench.h"

class QLabel;
class QMimeData;
class QProgressBar;
class QThread;
class QPushButton;
class QCheckBox;
class QTextEdit;

namespace pactline::ui {

class ComparisonPreviewPanel;
class FindingsSection;
class ProposalList;
using BlocksBefore = std::map<int, std::vector<QString>>;

// Drag-and-drop of files is built into the toolkit.
inline constexpr bool HAS_DND = true;

// The program's one window: header, toolbar, output row, summary and preview,
// action bar and status bar, and the whole document workflow.
class MainWindow final : public QWidget {
 public:
  explicit MainWindow(config::SettingsManager& settings, bool has_dnd = HAS_DND);
  ~MainWindow() override;

  void show_wizard_if_first_run();

  // Workflow (also driven directly by tests).
  void _on_import_clicked();
  void _import_file(const std::string& path);
  std::vector<core::FormattingCandidate> _analyze(const std::string& path);
  // Keeps the choices where the same proposals come back; nothing when no document is imported.
  std::optional<services::Workbench::Reanalysis> _reanalyze_if_imported();
  // What the pages are given after an import, made beside the load so that the window's own
  // thread only hands it over.
  struct PreparedPages {
    core::SharedModel original;  // shared with the workbench
    core::SharedModel after;     // shared with the virtual model
    std::map<int, std::vector<const core::FormattingCandidate*>> by_paragraph;
    std::vector<std::size_t> list_order;  // the proposal list's rows
  };
  void _refresh_preview(PreparedPages* prepared = nullptr);
  void _refresh_virtual_only();
  // After one candidate was switched: only what it changes is computed and drawn again.
  void _refresh_switched(const core::FormattingCandidate& switched);
  // Both count the candidates again; a switch keeps the counts up to date instead.
  void _refresh_action_bar();
  void _refresh_summary();
  void _on_candidate_toggle(const std::string& cand_id);
  // The proposal list's requests: a row's paragraph on both pages, one switch, several at once.
  void _on_proposal_activated(std::size_t position);
  void _on_proposal_toggle(std::size_t position);
  void _on_set_enabled(const std::vector<std::size_t>& positions, bool enabled);
  void _on_undo();
  void _on_redo();
  // Shows or hides the list of proposals.
  void _set_proposal_list_visible(bool visible);
  // A click on a finding: both pages to its paragraph.
  void _on_finding_activated(int paragraph_index);
  void _on_change_output_dir();
  void _on_run_clicked();
  void _on_settings_clicked();
  void _on_help_clicked();
  void _on_about_clicked();
  void _launch_wizard();
  // What the dialogs' callbacks do with a confirmed settings map.
  void apply_wizard_result(const config::Json& new_settings);
  void apply_saved_settings(const config::Json& new_settings);

  void _set_status(const QString& message);
  // Sets the wait cursor and paints `message` at once, before a long step starts.
  void _begin_busy(const QString& message);
  // Between two steps of taking in an imported document: the event loop runs (painting,
  // timers), the user's input is dropped as while the document loads.
  void _between_steps();
  void _refresh_output_dir_label();
  // A drop: the dropped paths (from URLs, or from list-form text).
  void handle_dropped_paths(const std::vector<std::string>& paths);
  void _on_drag_enter();
  void _on_drag_leave();

  // Read access for tests.
  QString status_text() const;
  QString file_info_text() const;
  QString summary_text() const;
  QString action_stats_text() const;
  QString output_dir_text() const;
  bool run_enabled() const;
  const std::vector<core::FormattingCandidate>& candidates() const { return workbench_.candidates(); }
  const services::Workbench& workbench() const { return workbench_; }
  // nullptr while no document is imported.
  const services::ImportedDocument* imported() const {
    return workbench_.has_document() ? &workbench_.imported() : nullptr;
  }
  const std::optional<core::ContentReport>& content_report() const { return workbench_.content_report(); }
  ProposalList* proposal_list() const { return proposals_; }
  QProgressBar* progress_bar() const { return progress_; }
  QPushButton* abort_button() const { return abort_button_; }
  bool loading() const { return loading_; }
  const QStringList& recent_files() const { return recent_files_; }
  QPushButton* recent_button() const { return recent_button_; }
  ComparisonPreviewPanel* preview() const { return preview_; }
  FindingsSection* findings_section() const { return findings_; }
  QPushButton* run_button() const { return run_button_; }
  QCheckBox* track_changes_box() const { return track_changes_box_; }

  // Seam for tests: what the first-run timer launches.
  std::function<void()> wizard_launcher;
  // Seam for tests: run in the worker before an import reads its file.
  std::function<void()> load_hook;
  // How long an import or re-analysis runs before its progress bar shows.
  int progress_delay_ms = 300;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _apply_window_icon();
  void _build_layout();
  QWidget* _build_header();
  QWidget* _build_toolbar();
  QWidget* _build_output_row();
  QWidget* _build_main_split();
  QWidget* _build_action_bar();
  QWidget* _build_status_bar();
  void _update_dnd_status_hint();
  void _setup_dnd();
  std::vector<std::string> dropped_paths(const QMimeData* data) const;
  void run_guarded(const char* what, const std::function<void()>& body);
  // Runs `work` in a thread of its own while the window paints and drops the user's input
  // (but for 中止 when `abortable`); false when the user stopped waiting. An abandoned work
  // runs to its end in the background, so it must own all it touches. What it throws is thrown.
  bool _run_in_worker(std::function<void()> work, bool abortable);
  // Asks before choices that were not saved are lost; true to go on.
  bool _confirm_discard(const char* what);
  // Before an analysis: a style option that cannot be read is named to the user, once for
  // as long as the settings keep it.
  void _warn_style_problems(const config::Json& style_options);
  // After candidates at `positions` were switched by the workbench: pages, counts and list.
  void _show_switched(const std::vector<std::size_t>& positions);
  void _show_history();
  // Replaces and writes the settings; a write failure is shown, not fatal.
  void store_settings(const config::Json& new_settings);
  void _restore_window_state();
  void _save_window_state();
  void _setup_shortcuts();
  void _refresh_title();
  void _refresh_recent_menu();
  // Where the after-page places each table block, and which of its paragraphs shows each original one.
  void _preview_layout(formatting::ParagraphCorrespondence& correspondence, BlocksBefore& left_blocks,
                       BlocksBefore& right_blocks);
  // The table blocks of both pages, placed by the correspondence at hand.
  void _table_blocks(BlocksBefore* left_blocks, BlocksBefore& right_blocks) const;
  void _show_summary();
  void _show_action_stats();
  // Whether `new_settings` changes what the analysis reads (its options or its rules).
  bool _analysis_settings_differ(const config::Json& new_settings) const;

  config::SettingsManager& settings_;
  bool has_dnd_;
  // The imported document as read, its candidates and the user's choices.
  services::Workbench workbench_;
  QString last_open_dir_;
  QStringList recent_files_;  // newest first, kept with the window state
  std::string warned_style_problems_;  // the style options' problems last told, "" for none
  // Imports the user stopped waiting for, still running to their end.
  std::vector<QThread*> abandoned_;
  // The right pane's model, kept up to date switch by switch.
  std::optional<formatting::VirtualModel> virtual_;
  bool virtual_ready_ = false;  // computed with the import, for the first drawing
  // Kept up to date switch by switch as well: the counts of the candidates, which after-model
  // paragraph shows each original one (for the list it was worked out on).
  core::CandidateTally tally_;
  std::optional<formatting::ParagraphCorrespondence> correspondence_;
  const core::FormattingCandidate* correspondence_list_ = nullptr;
  std::size_t correspondence_list_size_ = 0;
  bool loading_ = false;        // an import is under way in the worker thread
  bool taking_in_ = false;      // the window takes in an imported document, step by step

  ComparisonPreviewPanel* preview_ = nullptr;
  QLabel* status_label_ = nullptr;
  QLabel* output_dir_label_ = nullptr;
  QLabel* file_info_label_ = nullptr;
  QTextEdit* summary_text_ = nullptr;
  FindingsSection* findings_ = nullptr;
  ProposalList* proposals_ = nullptr;
  QPushButton* proposals_button_ = nullptr;
  QPushButton* recent_button_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* abort_button_ = nullptr;
  QLabel* action_stats_label_ = nullptr;
  QPushButton* run_button_ = nullptr;
  QCheckBox* track_changes_box_ = nullptr;
};

}  // namespace pactline::ui
