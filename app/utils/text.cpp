/*
 * Trims, tests and reads numbers from UTF-8 text one code point at a time, with is_space as the
 * single definition of white space. The trimming functions return views into the caller's text,
 * which must outlive them. parse_number trims first, then screens the first character before
 * std::from_chars does the conversion.
 */
#include "app/utils/text.h"

#include <charconv>
#include <cmath>

#include "app/utils/utf8.h"

namespace pactline::text {

bool is_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trim_left(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!is_space(decode_next(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_right(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    // Steps back over continuation bytes to the start of the last character. For "a" followed by
    // U+3000 (E3 80 80), `end` is 4 and `start` goes 3, 2, 1; decoding from 1 ends at 4, so `end`
    // becomes 1 and "a" remains.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t pos = start;
    const char32_t cp = decode_next(s, pos);
    // A decode that does not stop exactly at `end` means a malformed tail, which is left in place.
    if (pos != end || !is_space(cp)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_right(trim_left(s)); }

bool is_blank(std::string_view s) { return trim_left(s).empty(); }

bool contains_space(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (is_space(decode_next(s, pos))) return true;
  }
  return false;
}

bool is_ascii_alnum(char32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

std::optional<double> parse_number(std::string_view s) {
  s = trim(s);
  // from_chars takes no '+', but a sign written out is still a number.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  // from_chars reads "inf" and "nan" too; only digits may start a number here.
  const char lead = s.front() == '-' ? (s.size() > 1 ? s[1] : '\0') : s.front();
  // A lone "-" gives '\0' and is refused here, as is "+-2", which kept its '+'; ".5" and "-.5"
  // pass.
  if (!((lead >= '0' && lead <= '9') || lead == '.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // "1.5x" fails because `end` stops at the x, and "1e999" because it is out of range.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace pactline::text
