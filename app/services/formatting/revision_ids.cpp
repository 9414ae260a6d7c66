#include "app/services/formatting/revision_ids.h"

#include <algorithm>
#include <stdexcept>

namespace pactline::formatting {

void RevisionIds::note_used(std::int64_t id) {
  if (id < 1 || id > MAX_REVISION_ID) return;
  used_.push_back(id);
  settled_ = false;
}

void RevisionIds::settle() {
  std::sort(used_.begin(), used_.end());
  used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
  // Above the largest id in use, as a reader expects new ones; the gaps only when that runs out.
  cursor_ = used_.empty() ? 1 : used_.back() + 1;
  passed_ = used_.size();
  wrapped_ = false;
  settled_ = true;
}

std::int64_t RevisionIds::next() {
  if (!settled_) settle();
  for (;;) {
    // Once wrapped, everything above the largest id in use is ours already.
    if (cursor_ > (wrapped_ ? (used_.empty() ? 0 : used_.back()) : MAX_REVISION_ID)) {
      if (wrapped_) throw std::length_error("no revision id left");
      wrapped_ = true;
      cursor_ = 1;
      passed_ = 0;
    }
    while (passed_ < used_.size() && used_[passed_] < cursor_) ++passed_;
    if (passed_ < used_.size() && used_[passed_] == cursor_) {
      ++cursor_;
      continue;
    }
    return cursor_++;
  }
}

}  // namespace pactline::formatting
