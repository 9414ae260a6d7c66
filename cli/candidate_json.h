#pragma once

#include <string>

#include "app/core/candidate.h"

namespace pactline::cli {

// Appends one candidate as a JSON object, every field of the record in its order, the kind
// as its text value and the kind's data under "extra" (core::extra_json): written field by
// field, byte for byte what dumping the equivalent tree writes. A long contract has hundreds
// of thousands of candidates, and building a tree for each cost twice the analysis itself.
void append_candidate_json(std::string& out, const core::FormattingCandidate& candidate);

}  // namespace pactline::cli
