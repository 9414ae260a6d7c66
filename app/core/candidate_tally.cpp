/*
 * Keeps running counts of candidates so that one change needs no recount. The constructor and
 * include() add new candidates to the summary, while remove() and then add() move a known one
 * between the enabled and disabled numbers. Locked candidates also go through count(), which
 * serves both directions by its sign.
 */
#include "app/core/candidate_tally.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace pactline::core {

CandidateTally::CandidateTally(const std::vector<FormattingCandidate>& candidates)
    : list_data_(candidates.data()), list_size_(candidates.size()) {
  for (const auto& c : candidates) include(c);
}

void CandidateTally::include(const FormattingCandidate& candidate) {
  summary_.add(candidate);
  if (candidate.is_locked()) count(candidate, 1);
}

void CandidateTally::remove(const FormattingCandidate& candidate) {
  // An enabled candidate is parked under disabled until add() sees its new state. With 3 enabled,
  // switching one off gives 2 here, and add() then leaves it at 2.
  if (candidate.enabled) {
    --summary_.enabled;
    ++summary_.disabled;
    for (auto& [type, n] : summary_.per_type) {
      if (type == candidate.candidate_type) --n.enabled;
    }
  }
  if (candidate.is_locked()) count(candidate, -1);
}

void CandidateTally::add(const FormattingCandidate& candidate) {
  if (candidate.enabled) {
    ++summary_.enabled;
    --summary_.disabled;
    for (auto& [type, n] : summary_.per_type) {
      if (type == candidate.candidate_type) ++n.enabled;
    }
  }
  if (candidate.is_locked()) count(candidate, 1);
}

void CandidateTally::count(const FormattingCandidate& candidate, int sign) {
  const auto at = locked_paragraphs_.try_emplace(candidate.paragraph_index, 0).first;
  at->second += sign;
  // locked_paragraphs() returns the map's size, so a paragraph whose last lock goes must leave the
  // map.
  if (at->second == 0) locked_paragraphs_.erase(at);
  if (const auto* space = candidate.data_as<SpaceData>()) {
    // Each key once per candidate, however often the list names it.
    for (const auto& key : std::set<std::string>(space->protection_reasons.begin(), space->protection_reasons.end())) {
      reason_counts_[key] += sign;
    }
  }
}

int CandidateTally::reason_count(const std::string& key) const {
  const auto it = reason_counts_.find(key);
  return it == reason_counts_.end() ? 0 : it->second;
}

}  // namespace pactline::core
