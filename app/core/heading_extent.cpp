#include "app/core/heading_extent.h"

#include <array>

#include "app/core/structure_chars.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {
namespace {

// Closing brackets that end a title.
constexpr std::array<std::string_view, 7> TITLE_CLOSERS = {"）", ")", "】", "〕", "］", "」", "』"};

// The article number is written in kanji, as statutes write it (第十二条, not 第12条).
bool in_statute_notation(std::string_view text, const LineStructure& line) {
  std::size_t at = line.head_begin + std::string_view("第").size();
  while (at < text.size()) {
    std::size_t next = at;
    const char32_t c = text::decode_next(text, next);
    if (!text::is_space(c)) return structure_chars::is_kanji_numeral(c) && c != U'零';
    at = next;
  }
  return false;
}

}  // namespace

bool title_left_open(std::string_view text, const LineStructure& line) {
  if (line.kind != LineKind::ARTICLE) return false;
  const std::string_view rest = text::trim(text.substr(line.number_end));
  if (rest.empty() || rest.find("。") != std::string_view::npos) return false;
  const char32_t open = text::first_char(rest);
  if (!(open == U'（' || open == U'(' || open == U'【' || open == U'〔' || open == U'［' || open == U'「' ||
        open == U'『')) {
    return false;
  }
  for (std::string_view closer : TITLE_CLOSERS) {
    if (rest.find(closer) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<std::size_t> continued_title_extent(std::string_view text) {
  std::size_t close = std::string_view::npos;
  std::size_t close_end = 0;
  for (std::string_view closer : TITLE_CLOSERS) {
    const std::size_t at = text.find(closer);
    if (at < close) {
      close = at;
      close_end = at + closer.size();
    }
  }
  if (close == std::string_view::npos || text::is_blank(text.substr(0, close))) return std::nullopt;
  if (text.substr(0, close).find("。") != std::string_view::npos) return std::nullopt;
  return text::is_blank(text.substr(close_end)) ? text.size() : close_end;
}

std::optional<std::size_t> heading_bold_extent(std::string_view text) {
  // Most paragraphs are body text: only a line that opens with 第, 附 or a bracket is read.
  const std::string_view t = text::trim_left(text);
  if (t.empty()) return std::nullopt;
  const char32_t first = text::first_char(t);
  if (first != U'第' && first != U'附' && first != U'（' && first != U'(') return std::nullopt;
  return heading_bold_extent(text, read_line(text));
}

std::optional<std::size_t> heading_bold_extent(std::string_view text, const LineStructure& line) {
  switch (line.kind) {
    case LineKind::ARTICLE:
      // The heading words alone on the line, or its title running on past the line end: the
      // whole paragraph, blanks after them included.
      if (title_left_open(text, line)) return text.size();
      // 「第五百七十一条　削除」 in statute notation reads as the number and its text, like every
      // heading there: the number alone is bold. 「第7条　削除」 in a contract is a heading line.
      if (line.deleted && in_statute_notation(text, line)) return line.number_end;
      return text::is_blank(text.substr(line.title_end)) ? text.size() : line.title_end;
    case LineKind::CAPTION:
    case LineKind::DIVISION:
    case LineKind::SUPPLEMENTARY:
      return text.size();
    default:
      return std::nullopt;
  }
}

}  // namespace pactline::core
