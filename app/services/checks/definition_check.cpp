// Definitions 「以下「X」という。」: a term defined twice, or defined and never used afterwards.
#include <algorithm>
#include <map>
#include <set>
#include <cstdint>
#include <unordered_map>

#include "app/services/checks/contract_outline.h"
#include "app/utils/regex.h"
#include "app/utils/text.h"

namespace pactline::checks {
namespace {

const text::Regex& definition_regex() {
  static const text::Regex re(
      "以下[、，\\s　]*(?:単に|併せて|あわせて|総称して|個別に|それぞれ)?[、，\\s　]*「([^「」]{1,40})」[\\s　]*"
      "(?:という|といい|と総称する|と称する|と略称する|と略す|とする)");
  return re;
}

struct Definition {
  std::string term;
  int paragraph = 0;
  std::size_t end = 0;  // offset in the joined text just after the definition
};

// Where each term last ends in `text`. One rolling hash per distinct length of the terms (a
// definition holds at most 40 characters, so there are few), so that the time grows with the
// text, not with the text times the terms: a paragraph may hold thousands of definitions.
void record_last_uses(std::string_view text, std::map<std::string, std::size_t>& last_use) {
  constexpr std::uint64_t BASE = 1099511628211ULL;
  const auto hash_of = [&](std::string_view s) {
    std::uint64_t h = 0;
    for (unsigned char c : s) h = h * BASE + c;
    return h;
  };
  // Per byte length: the terms by hash.
  std::map<std::size_t, std::unordered_multimap<std::uint64_t, std::pair<const std::string*, std::size_t*>>> by_length;
  for (auto& [term, last] : last_use) {
    if (!term.empty() && term.size() <= text.size()) by_length[term.size()].emplace(hash_of(term), std::pair{&term, &last});
  }
  for (const auto& [length, terms] : by_length) {
    std::uint64_t power = 1;  // BASE^(length-1), to take the leaving byte out
    for (std::size_t k = 1; k < length; ++k) power *= BASE;
    std::uint64_t h = hash_of(text.substr(0, length));
    for (std::size_t at = 0;; ++at) {
      // Only a window that starts a character can be a term.
      if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
        const auto [first, end] = terms.equal_range(h);
        for (auto it = first; it != end; ++it) {
          if (text.compare(at, length, *it->second.first) == 0) *it->second.second = at + length;
        }
      }
      if (at + length >= text.size()) break;
      h = (h - static_cast<unsigned char>(text[at]) * power) * BASE + static_cast<unsigned char>(text[at + length]);
    }
  }
}

}  // namespace

std::vector<core::Finding> check_definitions(const ContractOutline& outline) {
  // The whole text once, passages joined by a line feed, so that a use is a position in it.
  std::string joined;
  std::size_t size = 0;
  for (const Passage& passage : outline.passages) size += passage.text.size() + 1;
  joined.reserve(size);

  std::vector<Definition> definitions;
  for (const Passage& passage : outline.passages) {
    const std::string& text = passage.text;
    if (text.find("以下") != std::string::npos) {
      // Checked once: every search below starts inside the same text.
      const text::CheckedText checked(text);
      std::size_t pos = 0;
      while (auto m = definition_regex().find(checked, pos)) {
        pos = m->end;
        const std::string term(text::trim(m->groups.at(0).value_or(std::string_view{})));
        if (!term.empty()) definitions.push_back({term, passage.paragraph_at(m->begin), joined.size() + m->end});
      }
    }
    joined += text;
    joined += '\n';
  }
  if (definitions.empty()) return {};

  std::map<std::string, std::size_t> last_use;
  for (const auto& d : definitions) last_use.emplace(d.term, 0);
  record_last_uses(joined, last_use);

  std::vector<core::Finding> out;
  std::map<std::string, std::vector<int>> where;
  for (const auto& d : definitions) where[d.term].push_back(d.paragraph);
  for (const auto& [term, paragraphs] : where) {
    if (paragraphs.size() < 2) continue;
    out.push_back({std::string(core::FINDING_DEFINITION_DUPLICATE),
                   "用語「" + term + "」が " + std::to_string(paragraphs.size()) + " か所で定義されています。", paragraphs});
  }
  // A term counts as used when it stands anywhere after its first definition.
  std::set<std::string> seen;
  for (const auto& d : definitions) {
    if (!seen.insert(d.term).second) continue;  // only the first definition of a term
    if (last_use[d.term] <= d.end) {
      out.push_back({std::string(core::FINDING_DEFINITION_UNUSED),
                     "用語「" + d.term + "」は定義されていますが、定義より後で使われていません。", {d.paragraph}});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const core::Finding& x, const core::Finding& y) { return x.paragraphs.front() < y.paragraphs.front(); });
  return out;
}

}  // namespace pactline::checks
