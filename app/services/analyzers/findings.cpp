/*
 * Collects findings in the caller's list and, when a receiver is set, passes them on in stretches
 * once the analyzer has settled.
 */
#include "app/services/analyzers/findings.h"

#include <algorithm>
#include <utility>

namespace pactline::analyzers {

void Findings::settle(std::size_t count) {
  settled_ = true;
  to_come_ = count;
  list_.reserve(list_.size() + (receiver_ ? std::min(count, STRETCH) : count));
}

void Findings::push_back(core::FormattingCandidate&& candidate) {
  list_.push_back(std::move(candidate));
  if (to_come_ > 0) --to_come_;
  if (receiver_ && settled_ && list_.size() >= STRETCH) hand_on();
}

void Findings::hand_on_rest() {
  if (receiver_ && !list_.empty()) hand_on();
}

void Findings::hand_on() {
  // Set before the call, so findings count as gone even if the receiver throws.
  handed_on_ = true;
  (*receiver_)(std::move(list_));
  // Whatever the receiver left goes now, not when the next stretch is already made.
  std::vector<core::FormattingCandidate>().swap(list_);
  // With 10000 settled, stretches of 4096 and 4096 go out, and hand_on_rest sends the last 1808.
  if (settled_ && to_come_ > 0) list_.reserve(std::min(to_come_, STRETCH));
}

}  // namespace pactline::analyzers
