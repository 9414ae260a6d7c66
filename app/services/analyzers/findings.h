#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "app/core/candidate.h"

namespace pactline::analyzers {

// Where an analyzer writes its findings. They gather in a list; when the findings are
// streamed, each full stretch of that list is handed on as soon as the analyzer has
// declared that it can no longer fail, so that a kind with a finding per run is never
// held whole.
class Findings {
 public:
  using Receiver = std::function<void(std::vector<core::FormattingCandidate>&&)>;
  // Handed on at most this many at a time.
  static constexpr std::size_t STRETCH = 4096;

  // Into `list`, kept there.
  explicit Findings(std::vector<core::FormattingCandidate>& list) : list_(list) {}
  // Into `list`, handed on to `receiver` stretch by stretch once settled.
  Findings(std::vector<core::FormattingCandidate>& list, const Receiver& receiver)
      : list_(list), receiver_(&receiver) {}

  // From here on the analyzer cannot fail but for want of memory, and at most `count`
  // findings follow (room is made for them when they are gathered).
  void settle(std::size_t count);
  void push_back(core::FormattingCandidate&& candidate);
  // Hands on what is left; done when the analyzer has finished.
  void hand_on_rest();
  // Whether any finding has left the list: what an analyzer wrote can then not be taken back.
  bool handed_on() const { return handed_on_; }

 private:
  void hand_on();

  std::vector<core::FormattingCandidate>& list_;
  const Receiver* receiver_ = nullptr;
  bool settled_ = false;
  bool handed_on_ = false;
  std::size_t to_come_ = 0;  // once settled
};

}  // namespace pactline::analyzers
