#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text rules shared by the analysis, the formatters and the display model, so that what is
// proposed, what is saved and what is previewed follow one definition.
namespace pactline::core {

inline constexpr std::string_view RE_ARTICLE_SPACED = "第[\\s　]+([\\d０-９一二三四五六七八九十百千〇零]+)[\\s　]+条";
inline constexpr std::string_view RE_HALFSP_3PLUS = " {3,}";
inline constexpr std::string_view RE_FULLSP_3PLUS = "　{3,}";

// Byte ranges [first, second) of `text`, ascending and disjoint, whose deletion is the
// normalization: the blanks inside spaced article numbers, then every blank but the
// first of a run of three or more of one kind. Normalization never does anything else,
// so the formatter deletes exactly these where they stand.
using Deletions = std::vector<std::pair<std::size_t, std::size_t>>;
Deletions normalize_deletions(std::string_view text);
// False when no 第 of `text` is followed by a blank, so that the spaced-article step finds
// nothing there: a test far cheaper than its pattern.
bool has_spaced_article_start(std::string_view text);
// `text` without the given ranges.
std::string apply_deletions(std::string_view text, const Deletions& deletions);
// The one definition of blank normalization; depends on the text alone.
std::string normalize(std::string_view text);

// Front without trailing blanks + back without leading blanks, with one ASCII space only
// between two ASCII letters or digits.
std::string join_text(std::string_view front, std::string_view back);
// Whether joining `front` (trailing blanks removed) and `back` (leading blanks removed) puts
// an ASCII space between them.
bool needs_join_space(std::string_view front, std::string_view back);

}  // namespace pactline::core
