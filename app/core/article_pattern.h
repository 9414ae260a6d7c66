#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pactline::text {
class Regex;
}

namespace pactline::core {

// An article number at the start of a text: blanks, 第, a numeral, 条 (第1条, 第十二条, 　第３条).
// Only a prefix test; whether the text is a heading is `match_article_heading`'s question.
inline constexpr std::string_view ARTICLE_PATTERN = "^[\\s　]*第[\\d０-９一二三四五六七八九十百千〇零]+条";

// The heading rule: the article number, optional branch numbers (第3条の2), then the end of the
// text, a blank or an opening bracket, and no 第M項/第M号 after the blanks. 「第5条の規定により」
// and 「第22条第1項に定める」 are citations.
inline constexpr std::string_view ARTICLE_HEADING_PATTERN =
    "^[\\s　]*第([\\d０-９一二三四五六七八九十百千〇零]+)条"
    "((?:の[\\d０-９一二三四五六七八九十百千〇零]+)*)"
    "(?=$|[\\s　（(「【〔［\\[『《〈｛{])"
    // 「第22条　第1項に定める」: blanks a PDF copy left inside a citation do not make it a heading.
    "(?![\\s　]*第[\\d０-９一二三四五六七八九十百千〇零]+[項号])";

// Where a heading lies in its paragraph's text, as byte offsets.
struct ArticleHeading {
  std::size_t begin = 0;         // first byte of 第 (leading blanks are not part of it)
  std::size_t number_end = 0;    // end of 条 or of the last branch number
  std::size_t end = 0;           // end of the bracketed title directly after it, else number_end
  std::string_view number;       // the article numeral, as written
  std::string_view branch;       // "の2" / "の2の3", or empty
};

// The compiled prefix pattern, shared by the analyzers and the display model.
const text::Regex& article_regex();
// The heading of `text`, or nothing when the text does not start with one.
std::optional<ArticleHeading> match_article_heading(std::string_view text);
bool is_article_heading(std::string_view text);

}  // namespace pactline::core
