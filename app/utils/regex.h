#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/utils/utf8.h"

// Patterns over UTF-8 text, in which `\s` means the program's white-space set (see is_space).
namespace pactline::text {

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
