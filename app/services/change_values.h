#pragma once

#include <string>

#include "app/core/candidate.h"
#include "app/docx/edits.h"

// What a proposal changes, as values a reader compares: the font names, the sizes, the
// paragraph before and after a join. For the change list.
namespace pactline::services {

struct ChangeValues {
  std::string target;  // an excerpt of the run or paragraph the proposal is about
  std::string before;
  std::string after;
};

// 変更前 from the source as the analysis read it; 変更後 from `plan`, the edits the save
// makes for the candidate. Without a plan (none could be made, so the save leaves the
// candidate out) or with no edit in it, 変更後 is what the candidate proposed. A join's
// 変更後 is the analysis's joined text: its edit does not say which blanks go.
ChangeValues change_values(const core::FormattingCandidate& candidate, const docx::EditList* plan);

}  // namespace pactline::services
