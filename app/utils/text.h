#pragma once

#include <optional>
#include <string_view>

// White space and numbers in UTF-8 text. "White space" is the program's own set (see
// is_space), not the C locale's.
namespace pactline::text {

// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_space(char32_t cp);

std::string_view trim(std::string_view s);
std::string_view trim_left(std::string_view s);
std::string_view trim_right(std::string_view s);
// True when the text is empty or white space only.
bool is_blank(std::string_view s);
bool contains_space(std::string_view s);
bool is_ascii_alnum(char32_t cp);

// The one reading of a number written as text, wherever a setting or a value may be text:
// white space around it is ignored, the rest must be a whole finite decimal number
// ("12.7", " 1e3 ", "+2", "-0.5"). Anything else is no number: "1.5x", "0x10", "inf",
// "nan", "１２", "". Locale-independent.
std::optional<double> parse_number(std::string_view s);

}  // namespace pactline::text
