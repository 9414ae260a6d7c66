#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/document_structure.h"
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

// Numbers lo..hi, both included.
struct Span {
  long lo = 0;
  long hi = 0;
};

struct Article {
  int paragraph = 0;      // the heading paragraph
  int end = 0;            // one past the article's last paragraph (the next heading)
  int sequence = 0;       // numbering run it belongs to (附則, or a restart at 第1条, begins a new one)
  ArticleKey key;         // the first article the heading names
  ArticleKey last;        // the last one: 第535条 of 「第534条及び第535条　削除」
  // What the heading stands for: main numbers (第638条から第640条まで is {638, 640}), first-level
  // branches of one article (第3条の2から第3条の4まで is {3, {2, 4}}), and deeper branches as keys.
  std::vector<Span> mains;
  std::vector<std::pair<long, Span>> branches;
  std::vector<ArticleKey> deeper;
  core::NumeralStyle style = core::NumeralStyle::ascii;
  std::size_t heading_end = 0;  // byte offset after 条 and the branch numbers (of the last article named)
};

// Paragraphs that read as one text: a paragraph and the lines that continue its sentence (text
// pasted from a PDF has every printed line in a paragraph of its own, and an empty one at a
// page end), so that a citation or a term broken by a line end is read whole.
struct Passage {
  std::string text;                 // the paragraphs' texts one after the other
  std::vector<int> paragraphs;      // the paragraphs it joins, in order (an empty one between is left out)
  std::vector<std::size_t> starts;  // per paragraph: where its text begins in `text`
  // The paragraph that holds byte `offset` of `text`.
  int paragraph_at(std::size_t offset) const;
};

// The article numbers a document has, ranges of deleted articles included.
class ArticleNumbers {
 public:
  explicit ArticleNumbers(const std::vector<Article>& articles);
  bool contains(const ArticleKey& key) const;

 private:
  std::vector<Span> mains_;                   // merged, in order
  std::map<long, std::vector<Span>> branches_;  // merged, in order
  std::set<ArticleKey> deeper_;
};

// The paragraph texts with their structural reading and article structure, read once and
// shared by every check.
struct ContractOutline {
  const std::vector<std::string>& paragraphs;
  core::DocumentStructure structure;
  std::vector<Article> articles;   // real headings whose numbers read, in document order
  std::vector<int> article_at;     // per paragraph: index into `articles`, -1 before the first heading
  std::vector<Passage> passages;   // every paragraph with text in exactly one, in document order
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
