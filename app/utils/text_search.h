#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

// Looking for fixed texts in UTF-8 text, fast where kana and kanji share their first bytes.
namespace pactline::text {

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

}  // namespace pactline::text
