#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers. Strings are UTF-8; every length here counts code points, and
// "white space" is the program's own set (see is_space), not the C locale's.
namespace pactline::text {

// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_space(char32_t cp);

// Decodes the code point at `pos` and advances `pos`. A malformed byte reads as
// U+FFFD and advances by one byte, so hostile input never stalls a loop.
char32_t decode_next(std::string_view s, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);
std::u32string to_u32(std::string_view s);
std::string from_u32(std::u32string_view s);
bool is_valid_utf8(std::string_view s);

std::size_t length(std::string_view s);
// Whether `s` has more than `n` characters; reads no further than character n + 1.
bool longer_than(std::string_view s, std::size_t n);
// The same counted by lead bytes, without decoding: for well-formed text what longer_than says,
// at a fraction of its cost where it is asked of nearly every paragraph.
bool more_than_lead_bytes(std::string_view s, std::size_t n);
// Code points [start, start + count) of `s`; out-of-range parts are cut off.
std::string slice(std::string_view s, std::size_t start, std::size_t count = std::string::npos);
// First and last code point; 0 for an empty text.
char32_t first_char(std::string_view s);
char32_t last_char(std::string_view s);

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

// Where `needle` first stands in `s` at or after `from`, or npos: what string_view::find
// says. Kana and kanji share their first byte with the ideographic space, so the library's
// search, which looks for the first byte and compares, stops at nearly every character;
// this one looks at three bytes of the needle at once, sixteen places at a time.
std::size_t find_bytes(std::string_view s, std::string_view needle, std::size_t from = 0);

// Whether `s` holds any of `needles` (a list of string views).
template <typename Needles>
bool contains_any(std::string_view s, const Needles& needles) {
  for (std::string_view needle : needles) {
    if (s.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

// A fixed list of texts looked for in every paragraph: one pass over a text finds any of
// them, where searching for each in turn stops at nearly every kana or kanji (they share
// their first bytes with the needles). Needles are two bytes long or more and must
// outlive the set.
class NeedleSet {
 public:
  template <typename Needles>
  explicit NeedleSet(const Needles& needles) : needles_(std::begin(needles), std::end(needles)) {
    index();
  }
  // Whether `s` holds any of the needles: what contains_any says.
  bool found_in(std::string_view s) const;

 private:
  void index();
  std::vector<std::string_view> needles_;
  std::vector<std::uint64_t> first_pairs_;  // one bit per pair of bytes a needle starts with
  bool starts_inside_characters_ = false;   // a needle starts with a continuation byte
};

// A text whose UTF-8 was checked once, so that several patterns can be tried on it without
// each of them checking the whole text again.
class CheckedText {
 public:
  explicit CheckedText(std::string_view s) : text_(s), valid_(is_valid_utf8(s)) {}
  std::string_view view() const { return text_; }
  bool valid() const { return valid_; }

 private:
  std::string_view text_;
  bool valid_;
};

// A compiled PCRE2 pattern with UTF and UCP semantics, in which `\s` means the
// white-space set above. Compile once (a function-local static) and reuse.
class Regex {
 public:
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // True when the pattern matches anywhere in `subject` (use ^ and $ to anchor).
  bool search(std::string_view subject) const;
  // The same for a text checked beforehand; malformed text never matches, as above.
  bool search(const CheckedText& subject) const;
  // Byte offsets [begin, end) of the first match, and of each capture group.
  struct Match {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::optional<std::string_view>> groups;  // group 1.. as views into the subject
  };
  std::optional<Match> find(std::string_view subject, std::size_t start = 0) const;
  // The same for a text checked beforehand. Malformed text never matches, and a `start`
  // inside a character finds nothing (PCRE2 refuses such an offset).
  std::optional<Match> find(const CheckedText& subject, std::size_t start = 0) const;
  // Replaces every non-overlapping match, left to right. In `replacement`, $1 .. $9 insert a group.
  std::string replace_all(std::string_view subject, std::string_view replacement) const;

  // `\s` rewritten to the program's white-space class; exposed for tests.
  static std::string translate(std::string_view pattern);

 private:
  // `options` are PCRE2 match options (PCRE2_NO_UTF_CHECK once the subject is known to be valid).
  std::optional<Match> find_checked(std::string_view subject, std::size_t start, std::uint32_t options) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pactline::text
