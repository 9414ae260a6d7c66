#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"
#include "app/core/content_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/import_service.h"

// The texts and decisions of the main window, as plain functions without widgets.
namespace pactline::ui {

using Settings = nlohmann::ordered_json;

// Dropped data in list form: blank-separated items, an item with blanks wrapped in braces.
std::vector<std::string> _parse_dnd_paths(std::string_view data);
// The dropped paths that end in ".docx" in any letter case, in their order.
std::vector<std::string> docx_paths(const std::vector<std::string>& paths);
// `preview_zoom` read as a whole number; anything but 90, 100 or 110 counts as 100.
int preview_zoom_from(const Settings& settings);
std::string output_dir_label(const Settings& settings);
std::string file_info_text(const services::ImportedDocument& imported);
// The statistics text of the action bar; `candidates` absent when no document is imported.
std::string action_stats_text(const std::vector<core::FormattingCandidate>* candidates);
// The summary shown while no document is imported.
std::vector<std::string> no_document_summary_lines(const Settings& settings);
// "位置合わせ／署名欄": the reasons of a protected candidate without the word 保護.
std::string _protection_label(const core::FormattingCandidate& candidate);
std::string unlock_question(const core::FormattingCandidate& candidate);
std::string run_confirmation_text(const std::vector<core::FormattingCandidate>& candidates);
std::vector<std::string> _build_protection_summary(const std::vector<core::FormattingCandidate>& candidates);
std::string completion_report(const formatting::FormattingResult& result,
                              const std::vector<std::string>& protection_lines);
std::string join_lines(const std::vector<std::string>& lines);

// The summary's section on what the formatting leaves alone; empty when nothing is.
std::vector<std::string> left_alone_lines(const core::ContentReport& report);
// Sentences for failures; the system's own wording goes to the log, never to a message box.
std::string unexpected_error_text();
std::string display_error_text();
// For a failure of the engine: its message when that is already a sentence of ours,
// else a sentence chosen by what failed. `output_dir` "" means the source's folder.
std::string engine_error_text(const std::string& what, const std::string& output_dir);

// How the paragraphs of the document meet those of the after-model once the enabled
// removals and joins are applied.
struct ParagraphCorrespondence {
  std::vector<int> left_to_right;  // original paragraph -> after-model paragraph showing it
  std::vector<int> kept_before;    // k -> after-model paragraphs that come from originals before k (k = 0..count)
};
ParagraphCorrespondence paragraph_correspondence(std::size_t count,
                                                 const std::vector<core::FormattingCandidate>& candidates);

}  // namespace pactline::ui
