// Definitions 「以下「X」という。」: a term defined twice, or defined and never used afterwards.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "app/services/checks/contract_outline.h"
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

  // The last position of every term in one pass: candidates are looked up by their first byte
  // sequence's code point, so the scan stays linear in the text.
  std::map<std::string, std::size_t> last_use;
  std::unordered_map<char32_t, std::vector<std::string>> by_first;
  for (const auto& d : definitions) {
    if (last_use.emplace(d.term, 0).second) by_first[text::first_char(d.term)].push_back(d.term);
  }
  std::size_t pos = 0;
  while (pos < joined.size()) {
    const std::size_t at = pos;
    const char32_t cp = text::decode_next(joined, pos);
    const auto it = by_first.find(cp);
    if (it == by_first.end()) continue;
    for (const std::string& term : it->second) {
      if (joined.compare(at, term.size(), term) == 0) last_use[term] = at + term.size();
    }
  }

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
