/*
 * Searches raw bytes for fixed texts in two ways. A NeedleSet is indexed once into a table of
 * 65,536 bits, one per possible pair of leading bytes; found_in then walks the text once and
 * compares needles only where the bit of the current pair is set. find_bytes looks for a single
 * needle, testing sixteen starting places per step under SSE2, and leaves one-byte or empty
 * needles, the tail of the text and other builds to string_view::find.
 */
#include "app/utils/text_search.h"

#include <cstring>
#include <stdexcept>

#include "app/utils/byte_blocks.h"

namespace pactline::text {

void NeedleSet::index() {
  first_pairs_.assign(65536 / 64, 0);
  for (const std::string_view needle : needles_) {
    // The pair below reads needle[1], so a shorter needle is refused first.
    if (needle.size() < 2) throw std::invalid_argument("a needle of fewer than two bytes");
    starts_inside_characters_ |= (static_cast<unsigned char>(needle[0]) & 0xC0) == 0x80;
    const unsigned pair = static_cast<unsigned char>(needle[0]) << 8 | static_cast<unsigned char>(needle[1]);
    // A needle starting E3 81 gives pair 0xE381 = 58241, which is bit 1 of word 910.
    first_pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
  }
}

bool NeedleSet::found_in(std::string_view s) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i + 1 < n;) {
    const unsigned pair = static_cast<unsigned>(bytes[i]) << 8 | bytes[i + 1];
    if (first_pairs_[pair >> 6] >> (pair & 63) & 1) {
      const std::string_view rest = s.substr(i);
      for (const std::string_view needle : needles_) {
        if (rest.starts_with(needle)) return true;
      }
    }
    // Past a well-formed three-byte character at once when no needle starts inside one.
    const bool whole = bytes[i] >= 0xE0 && bytes[i] < 0xF0 && i + 2 < n && (bytes[i + 1] & 0xC0) == 0x80 &&
                       (bytes[i + 2] & 0xC0) == 0x80;
    i += whole && !starts_inside_characters_ ? 3 : 1;
  }
  return false;
}

std::size_t find_bytes(std::string_view s, std::string_view needle, std::size_t from) {
#if defined(__SSE2__)
  const std::size_t n = s.size();
  const std::size_t m = needle.size();
  if (m >= 2 && from < n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    const auto* wanted = reinterpret_cast<const unsigned char*>(needle.data());
    const auto same = [&](std::size_t at, unsigned char byte) {
      return _mm_cmpeq_epi8(load_block(bytes + at), _mm_set1_epi8(static_cast<char>(byte)));
    };
    // The blocks read at i, i + 1 and i + m - 1 all end within the text.
    for (; from + m - 1 + 16 <= n; from += 16) {
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_and_si128(same(from, wanted[0]), same(from + 1, wanted[1])), same(from + m - 1, wanted[m - 1]))));
      // Clearing the lowest set bit each time tries the places from left to right, so the first
      // full match is the earliest.
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(hits));
        if (std::memcmp(bytes + at, wanted, m) == 0) return at;
      }
    }
  }
#endif
  // Resumes where the blocks stopped: with 40 bytes and a 3-byte needle, blocks run at 0 and 16
  // and this starts at 32.
  return s.find(needle, from);
}

}  // namespace pactline::text
