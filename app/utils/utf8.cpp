#include "app/utils/utf8.h"

#include <cstdint>
#include <cstring>

#include "app/utils/byte_blocks.h"

namespace pactline::text {

char32_t decode_next(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (c < 0x80) {
    ++pos;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char cc = byte(pos + i);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out += decode_next(s, pos);
  return out;
}

std::string from_u32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (char32_t cp : s) append_utf8(out, cp);
  return out;
}

namespace {

#if defined(__SSE2__)
// How far from `pos` the text is plain ASCII and well-formed three-byte characters (kana,
// kanji and full-width forms, leads E1..EC and EE..EF), sixteen bytes at a time.
std::size_t skip_common_utf8(const unsigned char* bytes, std::size_t size, std::size_t pos) {
  return skip_taken_blocks(bytes, size, pos, 0, [](const unsigned char* at) {
    const __m128i v = load_block(at);
    return BlockTake{bytes_between(v, 0x00, 0x7F), bytes_between(v, 0xE1, 0xEF) & ~bytes_equal(v, 0xED)};
  });
}
#endif

}  // namespace

bool is_valid_utf8(std::string_view s) {
  // Runs over a whole main part at every open and over every paragraph the patterns read:
  // the common text is taken sixteen bytes at a time where the processor allows, then
  // ASCII eight bytes at a time once a stretch of it starts, and the usual three-byte
  // characters (kana, kanji, full-width forms) without decoding.
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  std::size_t pos = 0;
#if defined(__SSE2__)
  pos = skip_common_utf8(bytes, size, 0);
#endif
  while (pos < size) {
    const unsigned lead = bytes[pos];
    if (lead < 0x80) {
      ++pos;
      while (pos + 8 <= size) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, bytes + pos, 8);
        if (eight & 0x8080808080808080ULL) break;
        pos += 8;
      }
      continue;
    }
    // E1..EC and EE..EF take any two continuation bytes; E0 (overlong forms) and ED
    // (surrogates) need the careful path.
    if (lead - 0xE1u <= 0xEFu - 0xE1u && lead != 0xED && pos + 2 < size && (bytes[pos + 1] & 0xC0) == 0x80 &&
        (bytes[pos + 2] & 0xC0) == 0x80) {
      pos += 3;
      continue;
    }
    const std::size_t before = pos;
    if (decode_next(s, pos) == 0xFFFD) {
      // A genuine U+FFFD is three bytes long; anything else was malformed.
      if (pos - before != 3) return false;
    }
#if defined(__SSE2__)
    pos = skip_common_utf8(bytes, size, pos);  // past the odd character, back to the fast path
#endif
  }
  return true;
}

std::size_t length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); ++n) decode_next(s, pos);
  return n;
}

bool longer_than(std::string_view s, std::size_t n) {
  if (s.size() <= n) return false;  // a character takes one byte at least
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < s.size(); decode_next(s, pos)) {
    if (++count > n) return true;
  }
  return false;
}

bool more_than_lead_bytes(std::string_view s, std::size_t n) {
  if (s.size() <= n) return false;
  if (s.size() > 4 * n) return true;
  std::size_t count = 0;
  for (const char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++count > n) return true;
  }
  return false;
}

std::string slice(std::string_view s, std::size_t start, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < start && pos < s.size(); ++i) decode_next(s, pos);
  const std::size_t begin = pos;
  for (std::size_t i = 0; i < count && pos < s.size(); ++i) decode_next(s, pos);
  return std::string(s.substr(begin, pos - begin));
}

char32_t first_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t pos = 0;
  return decode_next(s, pos);
}

char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
  std::size_t pos = start;
  const char32_t cp = decode_next(s, pos);
  return pos == s.size() ? cp : 0xFFFD;
}

}  // namespace pactline::text
