#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pactline::core {

// One thing in the contract for the lawyer to look at. Findings never change the document.
struct Finding {
  std::string kind;              // one of the FINDING_* values below
  std::string message;           // a complete Japanese sentence
  std::vector<int> paragraphs;   // paragraph indices, ascending; the first is where to look
  bool operator==(const Finding&) const = default;
};

inline constexpr std::string_view FINDING_ARTICLE_GAP = "article_gap";
inline constexpr std::string_view FINDING_ARTICLE_DUPLICATE = "article_duplicate";
inline constexpr std::string_view FINDING_ARTICLE_ORDER = "article_order";
inline constexpr std::string_view FINDING_CITATION_MISSING = "citation_missing";
inline constexpr std::string_view FINDING_CITATION_PREVIOUS = "citation_previous";
inline constexpr std::string_view FINDING_CITATION_NEXT = "citation_next";
inline constexpr std::string_view FINDING_CLAUSE_NUMBERING = "clause_numbering";  // 項: ２, ３ …
inline constexpr std::string_view FINDING_ITEM_NUMBERING = "item_numbering";      // 号: (1), 一 …
inline constexpr std::string_view FINDING_NUMERAL_STYLE = "numeral_style";
inline constexpr std::string_view FINDING_CONJUNCTION_STYLE = "conjunction_style";
inline constexpr std::string_view FINDING_PUNCTUATION_STYLE = "punctuation_style";
inline constexpr std::string_view FINDING_YEAR_STYLE = "year_style";
inline constexpr std::string_view FINDING_DEFINITION_DUPLICATE = "definition_duplicate";
inline constexpr std::string_view FINDING_DEFINITION_UNUSED = "definition_unused";

// Heading of the findings section: "確認事項：{n} 件".
std::string findings_heading(std::size_t count);
// The one line shown when nothing was found.
inline constexpr std::string_view NO_FINDINGS_TEXT = "確認が必要な箇所は見つかりませんでした。";
// A finding as one line of the list: the message and the paragraph it points at (1-based for people).
std::string finding_line(const Finding& finding);

// "第3条", "第3条の2": an article number in messages, always in ASCII digits.
std::string article_label(long number, const std::vector<long>& branch = {});

// "{a} {n} 件、{b} {m} 件": the counts of the variants of a mixed notation.
struct VariantCount {
  std::string label;
  std::size_t count = 0;
};
std::string variant_counts_text(const std::vector<VariantCount>& variants);

}  // namespace pactline::core
