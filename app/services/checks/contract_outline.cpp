/*
 * Reads a contract's paragraphs into the outline that the numbering and citation checks share. One
 * pass over the line structure turns each usable article heading into the spans of numbers it
 * stands for, opens a new sequence where the numbering restarts, and fixes where the previous
 * article ends. Only then are paragraphs mapped to their articles and run-on paragraphs joined
 * into passages. ArticleNumbers pools the spans of the articles it is given, so a citation is
 * looked up without regard to sequence.
 */
#include "app/services/checks/contract_outline.h"

#include <algorithm>

#include "app/core/article_pattern.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::checks {

std::string label_of(const ArticleKey& key) { return core::article_label(key.number, key.branch); }

std::optional<long> read_spaced_numeral(std::string_view numeral) {
  std::string compact;
  compact.reserve(numeral.size());
  std::size_t pos = 0;
  while (pos < numeral.size()) {
    const std::size_t at = pos;
    if (!text::is_space(text::decode_next(numeral, pos))) compact.append(numeral.substr(at, pos - at));
  }
  return core::read_numeral(compact);
}

namespace {

bool is_numeral_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９') || c == U'〇' || c == U'零' || c == U'一' ||
         c == U'二' || c == U'三' || c == U'四' || c == U'五' || c == U'六' || c == U'七' || c == U'八' ||
         c == U'九' || c == U'十' || c == U'百' || c == U'千';
}

// The numeral of 第N条 at the start of a heading, as structure reads it (blanks dropped).
std::string heading_numeral(std::string_view heading) {
  const core::StructuralView view(heading);
  std::string_view v = view.text();
  constexpr std::string_view DAI = "第";
  if (v.substr(0, DAI.size()) != DAI) return {};
  v.remove_prefix(DAI.size());
  std::size_t pos = 0;
  std::size_t end = 0;
  while (pos < v.size()) {
    if (!is_numeral_char(text::decode_next(v, pos))) break;
    // Moved only after a character passes the test, because decode_next has already taken `pos`
    // past the one that stops the loop.
    end = pos;
  }
  return std::string(v.substr(0, end));
}

// The numbers a heading stands for, from `first` through `last` (a range), or `first` alone.
void cover(Article& a, const ArticleKey& first, const ArticleKey& last) {
  // Main numbers: from the first (the one after it when the first is a branch) to the last.
  const long lo = first.branch.empty() ? first.number : first.number + 1;
  // A lone 第3条の2 gives lo 4 against last 3, so it claims no main number; 第3条の2から第5条 claims 4 to 5.
  if (lo <= last.number) a.mains.push_back({lo, last.number});
  // Deeper branches are kept as exact keys, and only the two ends of a range: what lies between
  // them is not filled in. A lone article is pushed twice, which a lookup by presence does not
  // notice.
  for (const ArticleKey* end : {&first, &last}) {
    if (end->branch.size() > 1) a.deeper.push_back(*end);
  }
  // First-level branches: 第3条の2から第3条の4まで, and those a range passes through on its way.
  if (last.branch.size() == 1) {
    const long to = last.branch.front();
    // Without a branch on the same article to start from, counting begins at の2: 第3条から第3条の4 gives
    // 2 to 4, while 第3条の3から第3条の4 gives 3 to 4.
    const long from = first.number == last.number && first.branch.size() == 1 ? first.branch.front() : 2;
    a.branches.push_back({last.number, {std::min(from, to), to}});
  }
  // A range that leaves its first article, such as 第3条の2から第5条, records only の2 there, since the
  // heading does not tell how many branches follow it.
  if (first.branch.size() == 1 && first.number != last.number) {
    a.branches.push_back({first.number, {first.branch.front(), first.branch.front()}});
  }
}

// Whether paragraph `next` goes on with the sentence that `line` leaves open.
bool continues(const core::LineStructure& line, const core::LineStructure& next) {
  if (next.kind != core::LineKind::BODY || line.ends_sentence) return false;
  switch (line.kind) {
    case core::LineKind::BODY:
    case core::LineKind::CLAUSE:
    case core::LineKind::ITEM:
      return true;
    case core::LineKind::ARTICLE:
      return line.inline_body;
    default:
      return false;
  }
}

// Paragraphs are joined with no separator, so a citation split by a paragraph break can still be
// matched whole.
std::vector<Passage> passages_of(const std::vector<std::string>& paragraphs, const core::DocumentStructure& structure) {
  std::vector<Passage> out;
  const std::size_t n = paragraphs.size();
  std::size_t i = 0;
  while (i < n) {
    if (structure.kind(i) == core::LineKind::EMPTY) {
      ++i;
      continue;
    }
    Passage passage;
    std::size_t last = i;
    const auto add = [&](std::size_t p) {
      passage.paragraphs.push_back(static_cast<int>(p));
      // Taken before the append, so it is the offset of this paragraph's first byte, which
      // paragraph_at searches by.
      passage.starts.push_back(passage.text.size());
      passage.text += paragraphs[p];
      last = p;
    };
    add(i);
    while (true) {
      std::size_t next = last + 1;
      // A page end leaves one empty paragraph inside a sentence.
      if (next + 1 < n && structure.kind(next) == core::LineKind::EMPTY) ++next;
      // A second empty paragraph in a row ends the passage here, as its kind is not BODY. A single
      // one that was stepped over is not added to the passage.
      if (next >= n || !continues(structure[last], structure[next])) break;
      add(next);
    }
    out.push_back(std::move(passage));
    i = last + 1;
  }
  return out;
}

// Leaves the spans sorted and disjoint, as the binary search in in() requires. Touching spans join
// too: 1 to 3 and 4 to 6 become 1 to 6.
void merge(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.lo < y.lo; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (!out.empty() && s.lo <= out.back().hi + 1) out.back().hi = std::max(out.back().hi, s.hi);
    else out.push_back(s);
  }
  spans = std::move(out);
}

bool in(const std::vector<Span>& spans, long v) {
  // Finds the first span starting after v; only the one before it can hold v.
  const auto it = std::upper_bound(spans.begin(), spans.end(), v, [](long x, const Span& s) { return x < s.lo; });
  return it != spans.begin() && std::prev(it)->hi >= v;
}

}  // namespace

int Passage::paragraph_at(std::size_t offset) const {
  // With starts 0 and 10, offset 9 gives the first paragraph and offset 10 the second.
  const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return paragraphs[static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - starts.begin() - 1, 0))];
}

ArticleNumbers::ArticleNumbers(const std::vector<Article>& articles) {
  for (const Article& a : articles) {
    mains_.insert(mains_.end(), a.mains.begin(), a.mains.end());
    for (const auto& [number, span] : a.branches) branches_[number].push_back(span);
    deeper_.insert(a.deeper.begin(), a.deeper.end());
  }
  merge(mains_);
  for (auto& [_, spans] : branches_) merge(spans);
}

// Each depth is looked up on its own: 第3条の2 does not make 第3条 exist, nor the other way round.
bool ArticleNumbers::contains(const ArticleKey& key) const {
  if (key.branch.empty()) return in(mains_, key.number);
  if (key.branch.size() == 1) {
    const auto it = branches_.find(key.number);
    return it != branches_.end() && in(it->second, key.branch.front());
  }
  return deeper_.count(key) > 0;
}

ContractOutline outline_contract(const std::vector<std::string>& paragraphs) {
  ContractOutline outline{paragraphs, core::DocumentStructure(paragraphs), {}, std::vector<int>(paragraphs.size(), -1), {}};
  const core::DocumentStructure& structure = outline.structure;
  int sequence = 0;
  bool supplementary = false;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const core::LineStructure& line = structure[i];
    if (line.kind == core::LineKind::SUPPLEMENTARY) supplementary = true;
    if (line.kind != core::LineKind::ARTICLE) continue;
    const std::string_view text = paragraphs[i];
    const std::string numeral = heading_numeral(text.substr(line.head_begin, line.number_end - line.head_begin));
    // 第十十条 and the like: not a number anyone can check.
    if (line.number <= 0 || !core::read_numeral(numeral)) continue;
    if (std::find(line.branch.begin(), line.branch.end(), 0) != line.branch.end()) continue;
    Article a;
    a.paragraph = static_cast<int>(i);
    a.key = ArticleKey{line.number, line.branch};
    a.last = a.key;
    cover(a, a.key, a.key);
    for (const core::FurtherArticle& f : line.further) {
      if (f.number <= 0) continue;
      const ArticleKey next{f.number, f.branch};
      // A forward range is covered from the highest key so far; one that runs backwards counts as
      // its end article alone.
      if (f.through && a.last <= next) cover(a, a.last, next);
      else cover(a, next, next);
      a.last = std::max(a.last, next);
    }
    a.style = core::numeral_style(numeral);
    a.heading_end = line.number_end;
    // 附則 and a second 第1条 start another numbering (an annex, a table of contents), not duplicates.
    if (!outline.articles.empty() && (supplementary || a.key == ArticleKey{1, {}})) ++sequence;
    // Cleared only once a heading is accepted, so a skipped heading after 附則 does not use up the
    // restart.
    supplementary = false;
    a.sequence = sequence;
    if (!outline.articles.empty()) outline.articles.back().end = a.paragraph;
    outline.articles.push_back(std::move(a));
  }
  if (!outline.articles.empty()) outline.articles.back().end = static_cast<int>(paragraphs.size());
  for (std::size_t k = 0; k < outline.articles.size(); ++k) {
    const Article& a = outline.articles[k];
    // `end` is exclusive. Paragraphs before the first article keep -1.
    for (int p = a.paragraph; p < a.end; ++p) outline.article_at[static_cast<std::size_t>(p)] = static_cast<int>(k);
  }
  outline.passages = passages_of(paragraphs, structure);
  return outline;
}

}  // namespace pactline::checks
