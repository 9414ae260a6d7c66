#pragma once

#include <cstdint>
#include <vector>

namespace pactline::formatting {

// The largest w:id a reader accepts: the schema's decimal number is a signed 32-bit integer.
inline constexpr std::int64_t MAX_REVISION_ID = 2147483647;

// Hands out ids that no element of the part uses yet, all within 1..MAX_REVISION_ID:
// above the largest one in use while there is room, then from the gaps below it.
// Revisions, bookmarks and comment ranges share the one space.
class RevisionIds {
 public:
  // An id found in the part; values outside the range are not ours to avoid.
  void note_used(std::int64_t id);
  // The next free id; throws std::length_error when every id is taken.
  std::int64_t next();

 private:
  void settle();

  std::vector<std::int64_t> used_;  // sorted and unique once settled
  bool settled_ = false;
  std::int64_t cursor_ = 1;
  std::size_t passed_ = 0;  // used_[0..passed_) lie below cursor_
  bool wrapped_ = false;
};

}  // namespace pactline::formatting
