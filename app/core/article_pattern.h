#pragma once

#include <string_view>

namespace pactline::text {
class Regex;
}

namespace pactline::core {

// An article heading at the start of a text: blanks, 第, a numeral, 条 (第1条, 第十二条, 　第３条).
inline constexpr std::string_view ARTICLE_PATTERN = "^[\\s　]*第[\\d０-９一二三四五六七八九十百千〇零]+条";

// The compiled pattern, shared by the analyzers and the display model.
const text::Regex& article_regex();
bool is_article_heading(std::string_view text);

}  // namespace pactline::core
