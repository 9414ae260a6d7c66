#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "app/core/candidate.h"
#include "app/docx/wording.h"
#include "app/services/formatting/formatters.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/paragraph_places.h"

namespace pactline::docx {
class WordDocument;
}

// What a run changed, for the reader: the wording check and the change list (CSV).
namespace pactline::services {

struct WordingCheck {
  bool same = true;
  std::size_t compared = 0;  // non-white-space characters of the source
  // "文言の変更：なし（非空白文字 N 字を照合）", or where the first difference stands;
  // parts that could not be compared are named inside the brackets.
  std::string message;
  // Parts of either file that could not be read, so were not compared (name order).
  std::vector<std::string> not_compared;
};

// Compares the non-white-space characters of all text of two .docx packages (body,
// tables, headers, footers, notes; deleted text too, since a tracked copy keeps it
// for rejection). A part that cannot be read is left out and named in the message;
// throws DocxError when either package cannot be read.
WordingCheck check_wording_bytes(const std::string& source_bytes, const std::string& output_bytes);
WordingCheck check_wording(const std::string& source_path, const std::string& output_path);
using docx::document_wording;
using docx::OpenedPartWording;
using docx::Wording;
// The check of a copy against the wording of its source, read already.
WordingCheck check_wording_against(const Wording& source_wording, const std::string& output_bytes);

// One line of the change list: one proposal, whatever became of it.
struct ChangeRow {
  std::string article;  // "第3条（秘密保持）", "" before the first article or for the whole document
  int paragraph = 0;    // as a reader counts (1 = first paragraph); 0 for the whole document
  std::string kind;     // the candidate's label
  std::string target;   // an excerpt of the run or paragraph it is about
  std::string before;   // the value before and after: 「ＭＳ ゴシック」→「ＭＳ 明朝」, 14pt → 10.5pt, ...
  std::string after;
  std::string reason;
  std::string state;         // 適用, 適用（保護を解除）, 除外, 保護のため未適用, 見送り：…, 適用できず
  std::string revision_ids;  // the w:id of its revisions in the tracked copy, blank-separated
};

// Every proposal, in reading order (document-level rows first), each paragraph's in list
// order. `revision_ids` as TrackedResult gives them; `places` from the source (without it
// paragraphs are numbered by index and no article is named). `plans` holds candidate i's
// edits planned on the source (formatting::plan_each), which the 変更後 values are read from.
std::vector<ChangeRow> change_rows(const std::vector<core::FormattingCandidate>& candidates,
                                   const formatting::CandidatePlans& plans,
                                   const std::vector<std::string>& applied_ids,
                                   const std::vector<formatting::SkippedCandidate>& skipped = {},
                                   const std::vector<std::pair<std::size_t, std::int64_t>>& revision_ids = {},
                                   const ParagraphPlaces* places = nullptr);

// UTF-8 with a byte-order mark and CRLF lines, so that spreadsheet programs read it as
// Japanese text: the table with its header on the first line, a blank line, then the
// wording check and the two file paths. A cell that a spreadsheet would take for a formula
// is written with a leading apostrophe.
std::string change_report_csv(const std::vector<ChangeRow>& rows, const WordingCheck& check,
                              const std::string& source_path, const std::string& output_path);

// "<output stem>_変更一覧.csv" beside the output, the stem cut short (at a character) when
// the name would not fit a file system's 255 bytes.
std::string default_report_path(const std::string& output_path);
// A change list that could not be written, with the reason in Japanese.
struct ChangeReportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the report as a new file (numbered when the name is taken); returns the path
// written. Throws ChangeReportError when it cannot be written.
std::string save_change_report(const std::string& wanted_path, const std::string& csv);

}  // namespace pactline::services
