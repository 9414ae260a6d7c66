/*
 * Turns paragraph texts into a list of articles and a map from each paragraph to its article.
 * Headings are matched first, and their numbers are then read into keys. A second step spreads
 * each article over its paragraphs once all the ends are known.
 */
#include "app/services/checks/contract_outline.h"

#include "app/core/article_pattern.h"
#include "app/utils/text.h"

namespace pactline::checks {

std::string label_of(const ArticleKey& key) { return core::article_label(key.number, key.branch); }

std::optional<long> read_spaced_numeral(std::string_view numeral) {
  std::string compact;
  compact.reserve(numeral.size());
  std::size_t pos = 0;
  while (pos < numeral.size()) {
    const std::size_t at = pos;
    // `decode_next` moves `pos` past one character, so the bytes from `at` to `pos` are that whole
    // character, and multi-byte digits are copied intact.
    if (!text::is_space(text::decode_next(numeral, pos))) compact.append(numeral.substr(at, pos - at));
  }
  return core::read_numeral(compact);
}

namespace {

// "の2の3" -> {2, 3}; nothing when a branch number does not read.
std::optional<std::vector<long>> read_branch(std::string_view branch) {
  std::vector<long> out;
  constexpr std::string_view NO = "の";
  // For "の2の3", the first round strips の, reads 2 and leaves "の3"; the second reads 3 and ends the
  // loop. An empty input gives an empty list, which means a main article and not a failure.
  while (!branch.empty()) {
    if (branch.substr(0, NO.size()) != NO) return std::nullopt;
    branch.remove_prefix(NO.size());
    const std::size_t next = branch.find(NO);
    const auto value = core::read_numeral(branch.substr(0, next));
    if (!value) return std::nullopt;
    out.push_back(*value);
    branch = next == std::string_view::npos ? std::string_view{} : branch.substr(next);
  }
  return out;
}

}  // namespace

ContractOutline outline_contract(const std::vector<std::string>& paragraphs) {
  // `paragraphs` is held by reference and must outlive the outline.
  ContractOutline outline{paragraphs, {}, std::vector<int>(paragraphs.size(), -1)};
  int sequence = 0;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const auto heading = core::match_article_heading(paragraphs[i]);
    if (!heading) continue;
    const auto number = core::read_numeral(heading->number);
    const auto branch = read_branch(heading->branch);
    // The paragraphs of a skipped heading stay with the article before it.
    if (!number || !branch) continue;  // 第十十条 and the like: not a number anyone can check
    Article a;
    a.paragraph = static_cast<int>(i);
    a.key = ArticleKey{*number, *branch};
    a.numeral = heading->number;
    a.style = core::numeral_style(heading->number);
    a.heading_end = heading->number_end;
    // A second 第1条 starts another numbering (an annex, a table of contents), not a duplicate.
    if (!outline.articles.empty() && a.key == ArticleKey{1, {}}) ++sequence;
    a.sequence = sequence;
    // A new heading closes the article before it; the last article runs to the end of the text.
    if (!outline.articles.empty()) outline.articles.back().end = a.paragraph;
    outline.articles.push_back(std::move(a));
  }
  if (!outline.articles.empty()) outline.articles.back().end = static_cast<int>(paragraphs.size());
  for (std::size_t k = 0; k < outline.articles.size(); ++k) {
    const Article& a = outline.articles[k];
    // With headings at paragraphs 2 and 5 of 8, the map reads -1, -1, 0, 0, 0, 1, 1, 1.
    for (int p = a.paragraph; p < a.end; ++p) outline.article_at[static_cast<std::size_t>(p)] = static_cast<int>(k);
  }
  return outline;
}

}  // namespace pactline::checks
