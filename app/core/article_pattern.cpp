#include "app/core/article_pattern.h"

#include <array>
#include <utility>

#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {
namespace {

// Opening brackets and the closing bracket that ends a title opened by each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> BRACKETS{{
    {"（", "）"}, {"(", ")"}, {"「", "」"}, {"【", "】"}, {"〔", "〕"}, {"［", "］"},
    {"[", "]"}, {"『", "』"}, {"《", "》"}, {"〈", "〉"}, {"｛", "｝"}, {"{", "}"},
}};

// End of a bracketed title that starts at `pos` (after optional blanks), or `pos` when there is none.
std::size_t title_end(std::string_view text, std::size_t pos) {
  std::size_t p = pos;
  while (p < text.size()) {
    std::size_t next = p;
    if (!text::is_space(text::decode_next(text, next))) break;
    p = next;
  }
  for (const auto& [open, close] : BRACKETS) {
    if (text.substr(p, open.size()) != open) continue;
    const std::size_t closing = text.find(close, p + open.size());
    return closing == std::string_view::npos ? pos : closing + close.size();
  }
  return pos;
}

}  // namespace

const text::Regex& article_regex() {
  static const text::Regex re(ARTICLE_PATTERN);
  return re;
}

std::optional<ArticleHeading> match_article_heading(std::string_view text) {
  static const text::Regex re(ARTICLE_HEADING_PATTERN);
  // Cheap pre-check: a heading starts with 第 after the blanks the pattern allows (the
  // pattern's \s is exactly text::is_space). Most paragraphs fail at their first character.
  std::size_t first = 0;
  while (first < text.size()) {
    std::size_t next = first;
    if (!text::is_space(text::decode_next(text, next))) break;
    first = next;
  }
  if (text.substr(first, 3) != "第") return std::nullopt;
  const auto m = re.find(text);
  if (!m) return std::nullopt;
  ArticleHeading h;
  h.number = m->groups.at(0).value_or(std::string_view{});
  h.branch = m->groups.size() > 1 ? m->groups[1].value_or(std::string_view{}) : std::string_view{};
  h.begin = first;
  h.number_end = m->end;
  h.end = title_end(text, m->end);
  return h;
}

bool is_article_heading(std::string_view text) { return match_article_heading(text).has_value(); }

}  // namespace pactline::core
