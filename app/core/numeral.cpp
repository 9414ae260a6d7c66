/*
 * Turns a numeral into a long, or into nothing when it is malformed, and derives its script from
 * the same reading. The first character picks a reader for ASCII digits, full-width digits or
 * kanji, and that reader refuses characters of another script, so mixing fails without a separate
 * test. The style lookup runs the full reading first and can then trust the first character alone.
 */
#include "app/core/numeral.h"

#include "app/utils/utf8.h"

namespace pactline::core {
namespace {

constexpr long LIMIT = 999'999'999;

// 0-9 for a kanji digit, -1 otherwise.
int kanji_digit(char32_t cp) {
  switch (cp) {
    case U'〇':
    case U'零': return 0;
    case U'一': return 1;
    case U'二': return 2;
    case U'三': return 3;
    case U'四': return 4;
    case U'五': return 5;
    case U'六': return 6;
    case U'七': return 7;
    case U'八': return 8;
    case U'九': return 9;
    default: return -1;
  }
}

// 10, 100, 1000 for 十百千, 0 otherwise.
long kanji_unit(char32_t cp) {
  switch (cp) {
    case U'十': return 10;
    case U'百': return 100;
    case U'千': return 1000;
    default: return 0;
  }
}

// `zero` is the script's own 0, so one loop serves ASCII and full-width digits. An empty text
// would give 0 here; read_numeral turns it away beforehand.
std::optional<long> read_digits(std::string_view s, char32_t zero) {
  long value = 0;
  std::size_t pos = 0;
  int count = 0;
  while (pos < s.size()) {
    const char32_t cp = text::decode_next(s, pos);
    if (cp < zero || cp > zero + 9) return std::nullopt;
    // Counts characters, leading zeros included, so ten digits fail even when their value is
    // small. Nine digits also fit a 32-bit long.
    if (++count > 9) return std::nullopt;
    value = value * 10 + static_cast<long>(cp - zero);
  }
  return value;
}

std::optional<long> read_kanji(std::string_view s) {
  const std::u32string cps = text::to_u32(s);
  bool positional = false;
  for (char32_t cp : cps) {
    // This pass also proves that each character is a digit or a unit, so the later loops can use
    // kanji_digit without checking for -1.
    if (kanji_unit(cp)) positional = true;
    else if (kanji_digit(cp) < 0) return std::nullopt;
  }
  if (!positional) {
    if (cps.size() > 9) return std::nullopt;
    long value = 0;
    for (char32_t cp : cps) value = value * 10 + kanji_digit(cp);
    return value;
  }
  // Positional: each unit at most once, in falling order, each with an optional digit 1-9 before it.
  long total = 0;
  // Above 千, so that any unit may come first.
  long last_unit = 10000;
  int pending = -1;  // a digit waiting for its unit, or the ones
  for (char32_t cp : cps) {
    if (const long unit = kanji_unit(cp)) {
      if (unit >= last_unit || pending == 0) return std::nullopt;
      // A unit without a digit counts once: 千二百三十四 adds 1000, 200 and 30, and leaves 4 pending for
      // the ones.
      total += (pending < 0 ? 1 : pending) * unit;
      last_unit = unit;
      pending = -1;
    } else {
      if (pending >= 0) return std::nullopt;  // two digits in a row
      pending = kanji_digit(cp);
    }
  }
  // Zero has no place beside units: 十〇 fails here, 〇十 at the unit, while 一〇 has no unit and reads
  // digit by digit as 10.
  if (pending == 0) return std::nullopt;
  if (pending > 0) total += pending;
  return total;
}

}  // namespace

NumeralStyle numeral_style(std::string_view numeral) {
  if (!read_numeral(numeral)) return NumeralStyle::mixed;
  std::size_t pos = 0;
  const char32_t first = text::decode_next(numeral, pos);
  if (first >= U'0' && first <= U'9') return NumeralStyle::ascii;
  if (first >= U'０' && first <= U'９') return NumeralStyle::fullwidth;
  return NumeralStyle::kanji;
}

std::optional<long> read_numeral(std::string_view numeral) {
  if (numeral.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t first = text::decode_next(numeral, pos);
  std::optional<long> value;
  if (first >= U'0' && first <= U'9') {
    value = read_digits(numeral, U'0');
  } else if (first >= U'０' && first <= U'９') {
    value = read_digits(numeral, U'０');
  } else {
    value = read_kanji(numeral);
  }
  if (value && *value > LIMIT) return std::nullopt;
  return value;
}

std::string_view numeral_style_label(NumeralStyle style) {
  switch (style) {
    case NumeralStyle::ascii: return "算用数字";
    case NumeralStyle::fullwidth: return "全角数字";
    case NumeralStyle::kanji: return "漢数字";
    case NumeralStyle::mixed: break;
  }
  return "混在";
}

}  // namespace pactline::core
