#pragma once

#include <string>

#include "app/core/candidate.h"

// What a proposal changes, as values a reader compares: the font names, the sizes, the
// paragraph before and after a join. For the change list.
namespace pactline::services {

struct ChangeValues {
  std::string target;  // an excerpt of the run or paragraph the proposal is about
  std::string before;
  std::string after;
};

ChangeValues change_values(const core::FormattingCandidate& candidate);

}  // namespace pactline::services
