#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/finding.h"
#include "app/core/numeral.h"

namespace pactline::checks {

// 第3条 is {3, {}}, 第3条の2 is {3, {2}}; keys order as articles should follow each other.
struct ArticleKey {
  long number = 0;
  std::vector<long> branch;
  auto operator<=>(const ArticleKey&) const = default;
  bool operator==(const ArticleKey&) const = default;
};

std::string label_of(const ArticleKey& key);

struct Article {
  int paragraph = 0;      // the heading paragraph
  int end = 0;            // one past the article's last paragraph
  int sequence = 0;       // numbering run it belongs to (a restart at 第1条 begins a new one)
  ArticleKey key;
  std::string_view numeral;  // as written, a view into the heading paragraph's text
  core::NumeralStyle style = core::NumeralStyle::ascii;
  std::size_t heading_end = 0;  // byte offset after 条 and the branch numbers
};

// The paragraph texts with their article structure, read once and shared by every check.
struct ContractOutline {
  const std::vector<std::string>& paragraphs;
  std::vector<Article> articles;   // real headings whose numbers read, in document order
  std::vector<int> article_at;     // per paragraph: index into `articles`, -1 before the first heading
};

ContractOutline outline_contract(const std::vector<std::string>& paragraphs);

// The check groups, each returning its findings in document order.
std::vector<core::Finding> check_article_numbering(const ContractOutline& outline);
std::vector<core::Finding> check_citations(const ContractOutline& outline);
std::vector<core::Finding> check_hand_numbering(const ContractOutline& outline);
std::vector<core::Finding> check_notation(const ContractOutline& outline);
std::vector<core::Finding> check_definitions(const ContractOutline& outline);

// Reads "3", "３", "三" and also "6 6 8" (blanks left by a PDF copy) as a number.
std::optional<long> read_spaced_numeral(std::string_view numeral);

}  // namespace pactline::checks
