#pragma once

#include <string>
#include <vector>

#include "app/core/candidate.h"
#include "app/services/formatting/formatters.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/paragraph_places.h"

class QWidget;

namespace pactline::ui {

inline constexpr const char* TRACK_CHANGES_LABEL = "変更履歴付きで保存";
inline constexpr const char* SAVE_REPORT_LABEL = "変更一覧を保存";
inline constexpr const char* OPEN_FILE_LABEL = "ファイルを開く";
inline constexpr const char* OPEN_FOLDER_LABEL = "フォルダを開く";

// Shows the completion report, with the wording check made on the saved file and the
// candidates that tracked mode left out, and a 「変更一覧を保存」 button that writes
// the change list beside the output.
void show_completion_report(QWidget* parent, const std::string& report_text, const std::string& source_path,
                            const formatting::TrackedResult& outcome,
                            const std::vector<core::FormattingCandidate>& candidates,
                            const formatting::CandidatePlans& plans,
                            const services::ParagraphPlaces& places);

}  // namespace pactline::ui
