#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/core/candidate.h"

namespace pactline::core {

// The counts the summary pane and the action bar show, kept up to date one switched candidate
// at a time: a click changes one candidate, so it need not count the whole list again.
class CandidateTally {
 public:
  CandidateTally() = default;
  explicit CandidateTally(const std::vector<FormattingCandidate>& candidates);

  // Counts one more candidate, for a list counted as it is found (and not kept).
  void include(const FormattingCandidate& candidate);
  // Around a change of one candidate of the list (switched, unlocked): `remove` with its state
  // before, `add` with its state after.
  void remove(const FormattingCandidate& candidate);
  void add(const FormattingCandidate& candidate);

  // Whether the tally was counted on this list (the same buffer and length).
  bool counts(const std::vector<FormattingCandidate>& candidates) const {
    return candidates.data() == list_data_ && candidates.size() == list_size_;
  }

  const CandidateSummary& summary() const { return summary_; }
  // Paragraphs with at least one locked candidate.
  std::size_t locked_paragraphs() const { return locked_paragraphs_.size(); }
  // Locked candidates protected for reason `key` (each candidate once per key).
  int reason_count(const std::string& key) const;

 private:
  void count(const FormattingCandidate& candidate, int sign);

  CandidateSummary summary_;
  std::map<int, int> locked_paragraphs_;  // paragraph -> its locked candidates
  std::map<std::string, int> reason_counts_;
  const FormattingCandidate* list_data_ = nullptr;
  std::size_t list_size_ = 0;
};

}  // namespace pactline::core
