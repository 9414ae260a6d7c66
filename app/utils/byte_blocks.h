#pragma once

#include <cstddef>

// Sixteen bytes at a time, for the few loops that read a whole document's text. Only where
// the processor has SSE2; callers keep a plain loop for the rest.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace pactline::text {

inline __m128i load_block(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// The bytes of `block` in [lo, hi], one bit each.
inline unsigned bytes_between(__m128i block, unsigned char lo, unsigned char hi) {
  const __m128i shifted = _mm_sub_epi8(block, _mm_set1_epi8(static_cast<char>(lo)));
  const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, span), shifted)));
}

inline unsigned bytes_equal(__m128i block, unsigned char value) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(value)))));
}

// What a caller takes in a block of sixteen bytes: single bytes, and the leads of the three-byte
// characters it takes whole (their two continuation bytes must follow).
struct BlockTake {
  unsigned bytes = 0;
  unsigned leads = 0;
};

// How far from `pos` every block is taken whole by `take(at)`, a character at a time: ends at
// the start of the character where anything else begins, or where fewer than 16 + `look_ahead`
// bytes are left (`take` may read that far). Adds the characters passed to `*characters`.
template <typename Take>
std::size_t skip_taken_blocks(const unsigned char* s, std::size_t size, std::size_t pos, std::size_t look_ahead,
                              Take take, std::size_t* characters = nullptr) {
  unsigned carry = 0;  // continuation bytes owed at the first two places of the next block
  for (; pos + 16 + look_ahead <= size; pos += 16) {
    const BlockTake t = take(s + pos);
    const unsigned cont = bytes_between(load_block(s + pos), 0x80, 0xBF);
    const unsigned owed = (t.leads << 1) | (t.leads << 2) | carry;
    if ((t.bytes | t.leads | cont) != 0xFFFF || cont != (owed & 0xFFFF)) break;
    if (characters) *characters += static_cast<std::size_t>(__builtin_popcount(t.bytes | t.leads));
    carry = owed >> 16;
  }
  // Back to the start of a character left open by the last block taken, counted once.
  if (carry != 0 && characters) --*characters;
  if (carry & 2) return pos - 1;
  if (carry & 1) return pos - 2;
  return pos;
}

}  // namespace pactline::text
#endif
