#pragma once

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

}  // namespace pactline::text
#endif
