#pragma once

#include <chrono>
#include <cstdint>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/candidate.h"
#include "app/services/formatting/engine.h"

namespace pactline::docx {
class WordDocument;
}

// Saving with tracked changes: every applied candidate becomes one revision that a
// reviewer can accept or reject on its own. The formatters do the work; this adds the
// revision markup around what they change (or, for deletions, marks instead of removing).
namespace pactline::formatting {

inline constexpr const char* TRACKED_OUTPUT_SUFFIX = "_整形済み(変更履歴)";

// Who made the revisions of one save, and when: one date for the whole save.
struct RevisionStamp {
  std::string author;
  std::string date;  // xsd:dateTime in UTC, "2026-04-01T09:30:00Z"
  // Each kind's revisions by 「author（the kind's label）」, so that filtering the revisions
  // by reviewer filters them by kind; false: all of them by `author` alone.
  bool author_per_kind = false;

  std::string author_of(core::CandidateType type) const;
};

// A name that can stand as a revision's author: not empty, UTF-8, no control characters
// (which no XML part may hold).
bool is_usable_author(std::string_view name);

// The current time, and the program's name with each kind's label; or `single_author`, when
// usable, for every revision.
RevisionStamp default_stamp(const std::string& single_author = "");
std::string utc_timestamp(std::chrono::system_clock::time_point when);

// A switched-on candidate left out because its text lies inside someone else's pending revision.
struct SkippedCandidate {
  std::string id;
  std::string reason;  // a Japanese sentence
};

struct TrackedResult {
  FormattingResult result;  // `failed` does not count the skipped candidates
  std::vector<SkippedCandidate> skipped;
  // The w:id of every revision a candidate made, with the candidate's position in the list
  // given to the save: ordered by position, each candidate's in the order they were made.
  std::vector<std::pair<std::size_t, std::int64_t>> revision_ids;
};

// Applies the switched-on candidates to `document` as tracked changes, in the engine's order.
TrackedResult apply_all_tracked(docx::WordDocument& document, const std::vector<core::FormattingCandidate>& candidates,
                                const RevisionStamp& stamp);

// Saves `document`, to which apply_all_tracked gave `result`, under TRACKED_OUTPUT_SUFFIX with
// change tracking on; sets the result's output path.
void save_applied_tracked(docx::WordDocument document, const std::string& src_path, const std::string& output_dir,
                          TrackedResult& result);

// Like FormattingEngine::save_formatted, with tracked changes and TRACKED_OUTPUT_SUFFIX.
TrackedResult save_tracked(docx::WordDocument document, const std::string& src_path, const std::string& output_dir,
                           const std::vector<core::FormattingCandidate>& candidates, const RevisionStamp& stamp);

// Like FormattingEngine::apply_and_save, with tracked changes and TRACKED_OUTPUT_SUFFIX.
TrackedResult save_with_tracked_changes(const std::string& src_path, const std::string& output_dir,
                                        const std::vector<core::FormattingCandidate>& candidates,
                                        const RevisionStamp& stamp, const std::string& source_digest = "");

}  // namespace pactline::formatting
