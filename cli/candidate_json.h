#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"

namespace pactline::cli {

// Every field of the record in its order; the kind as its text value.
nlohmann::ordered_json to_json(const core::FormattingCandidate& candidate);
nlohmann::ordered_json to_json(const std::vector<core::FormattingCandidate>& candidates);

}  // namespace pactline::cli
