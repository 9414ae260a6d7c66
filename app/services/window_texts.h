#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/settings_view.h"
#include "app/core/candidate.h"
#include "app/core/content_report.h"

// The texts and decisions of the main window as plain functions, without widgets, so
// that the window shows them and the command line could print them.
namespace pactline::services {

// Dropped data in list form: blank-separated items, an item with blanks wrapped in braces.
std::vector<std::string> _parse_dnd_paths(std::string_view data);
// The dropped paths that end in ".docx" in any letter case, in their order.
std::vector<std::string> docx_paths(const std::vector<std::string>& paths);

std::string output_dir_label(const config::SettingsView& settings);
std::string file_info_text(const std::string& file_name, std::uint64_t file_size, std::size_t paragraph_count);
// The statistics text of the action bar; `candidates` absent when no document is imported.
std::string action_stats_text(const std::vector<core::FormattingCandidate>* candidates);
// The same from the counts of the candidates; `summary` absent when no document is imported.
std::string action_stats_text_of(const core::CandidateSummary* summary);
// The summary shown while no document is imported.
std::vector<std::string> no_document_summary_lines(const config::SettingsView& settings);
// The formatting targets of the settings: 和文フォント, 欧文フォント, size and line spacing. With the
// candidates of an imported document, a face left to the majority is named as the vote chose it.
std::vector<std::string> format_target_lines(const config::SettingsView& settings,
                                             const std::vector<core::FormattingCandidate>* candidates = nullptr);
// The summary's section on what the formatting leaves alone; empty when nothing is.
std::vector<std::string> left_alone_lines(const core::ContentReport& report);
// The last step of the first-run wizard: what will be stored.
std::string wizard_confirmation_text(const config::SettingsView& draft);

// "位置合わせ／署名欄": the reasons of a protected candidate without the word 保護.
std::string _protection_label(const core::FormattingCandidate& candidate);
std::string unlock_question(const core::FormattingCandidate& candidate);
std::string run_confirmation_text(const std::vector<core::FormattingCandidate>& candidates);
// The same naming where the copy goes and whether it records the changes as tracked changes.
std::string run_confirmation_text(const std::vector<core::FormattingCandidate>& candidates, const std::string& folder,
                                  bool tracked);
// Before choices that were not saved are lost by `action` (「ウィンドウを閉じる」…).
std::string discard_question(std::string_view action);
// Including a selection or a kind with `locked` protected proposals in it.
std::string bulk_unlock_question(std::size_t locked);
std::string bulk_switch_status(std::size_t changed, bool enabled);
// After a re-analysis: how many of the switched choices were carried over; "" when none were switched.
std::string kept_choices_text(std::size_t changed_before, std::size_t kept);
std::vector<std::string> _build_protection_summary(const std::vector<core::FormattingCandidate>& candidates);
// The completion box after a save; `summary_lines` are the engine's lines per kind.
std::string completion_report(const std::vector<std::string>& summary_lines, int applied, int skipped_disabled,
                              const std::string& output_path, const std::vector<std::string>& protection_lines);
// The completion box's list of the candidates a save with tracked changes left alone,
// by id; "" when there are none.
std::string skipped_candidates_text(const std::vector<std::string>& skipped_ids,
                                    const std::vector<core::FormattingCandidate>& candidates);
// The status line after a save; `file_name` without its folder.
std::string saved_status_text(const std::string& file_name, int applied, int skipped_disabled);
std::string auto_open_failed_text();
std::string join_lines(const std::vector<std::string>& lines);

// Sentences for failures; the system's own wording goes to the log, never to a message box.
std::string unexpected_error_text();
std::string display_error_text();
std::string settings_not_saved_text();
// For a failure of the engine: its message when that is already a sentence of ours,
// else a sentence chosen by what failed. `output_dir` "" means the source's folder.
std::string engine_error_text(const std::string& what, const std::string& output_dir);

}  // namespace pactline::services
