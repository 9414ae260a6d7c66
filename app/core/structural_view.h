#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pactline::core {

// The text as structure reads it: trimmed, and without the blanks that PDF extraction puts
// inside 第…条 (章 節 款 編 項 号), around Western digits of a date or a count (「令和 7 年」,
// 「6 週間」) and inside 附 則. The blank after a leading number (「２ 甲は」) stays: it is what
// makes that number a clause number.
class StructuralView {
 public:
  explicit StructuralView(std::string_view text, std::size_t limit = UNBOUNDED);
  static constexpr std::size_t UNBOUNDED = static_cast<std::size_t>(-1) / 4;
  // What a line's structure needs: its first characters. A view of a long paragraph is cut
  // there, so that reading the structure of a document costs no walk over all its text.
  static constexpr std::size_t HEAD = 64;

  std::string_view text() const { return view_; }
  // The byte of the source text where byte `at` of the view came from; `at` == size of the
  // view gives the end of the last character the view kept.
  std::size_t source_offset(std::size_t at) const;
  // The end in the source text of the view's first `at` bytes: where a part of the view that
  // ends at `at` ends in the source, blanks dropped after it not included.
  std::size_t source_end(std::size_t at) const;
  // Whether the source text begins with white space (an indented line).
  bool indented() const { return indented_; }
  // Whether the view stops before the end of the text (made with a limit).
  bool truncated() const { return truncated_; }

 private:
  struct Stretch {
    std::uint32_t view;    // where a stretch of kept bytes starts in view_
    std::uint32_t source;  // and in the source
  };
  std::string view_;
  std::vector<Stretch> stretches_;
  std::size_t end_ = 0;  // end in the source of the last byte kept
  bool indented_ = false;
  bool truncated_ = false;
};

}  // namespace pactline::core
