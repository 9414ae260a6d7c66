// Article numbering: gaps, duplicates and order of the real headings, per numbering run.
#include <algorithm>
#include <map>

#include "app/services/checks/contract_outline.h"

namespace pactline::checks {
namespace {

std::string range_text(const ArticleKey& first, const ArticleKey& last) {
  if (first == last) return label_of(first) + "が見つかりません";
  return label_of(first) + "から" + label_of(last) + "までが見つかりません";
}

// A span of numbers a heading stands for, and the heading.
struct Held {
  Span span;
  int paragraph = 0;
};

// The gaps among the spans (from `from`), each with the heading right after it.
std::vector<std::pair<Span, int>> gaps_of(std::vector<Held> held, long from) {
  std::sort(held.begin(), held.end(), [](const Held& x, const Held& y) {
    return x.span.lo != y.span.lo ? x.span.lo < y.span.lo : x.paragraph < y.paragraph;
  });
  std::vector<std::pair<Span, int>> out;
  long expected = from;
  for (const Held& h : held) {
    if (h.span.hi < from) continue;
    if (h.span.lo > expected) out.push_back({{expected, h.span.lo - 1}, h.paragraph});
    expected = std::max(expected, h.span.hi + 1);
  }
  return out;
}

void check_run(const std::vector<const Article*>& run, std::vector<core::Finding>& out) {
  std::vector<core::Finding> found;
  // Gaps among the main numbers; a branch article never stands in for its main article.
  // A gap points at the heading after it, where the missing article belongs.
  std::vector<Held> mains;
  std::map<long, std::vector<Held>> branches;
  for (const Article* a : run) {
    for (const Span& s : a->mains) mains.push_back({s, a->paragraph});
    for (const auto& [number, s] : a->branches) branches[number].push_back({s, a->paragraph});
  }
  for (const auto& [gap, next] : gaps_of(mains, 1)) {
    const ArticleKey next_key{gap.hi + 1, {}};
    core::Finding f{std::string(core::FINDING_ARTICLE_GAP), "", {next}};
    if (gap.lo > 1) {
      f.message = range_text({gap.lo, {}}, {gap.hi, {}}) + "（" + label_of({gap.lo - 1, {}}) + "の次が" + label_of(next_key) +
                  "になっています）。";
    } else {
      f.message = range_text({gap.lo, {}}, {gap.hi, {}}) + "（最初の条が" + label_of(next_key) + "になっています）。";
    }
    found.push_back(std::move(f));
  }
  // Gaps among the first-level branches of each article: 第3条の2, 第3条の3 …
  for (const auto& [number, held] : branches) {
    for (const auto& [gap, next] : gaps_of(held, 2)) {
      const ArticleKey next_key{number, {gap.hi + 1}};
      const ArticleKey prev_key = gap.lo == 2 ? ArticleKey{number, {}} : ArticleKey{number, {gap.lo - 1}};
      found.push_back({std::string(core::FINDING_ARTICLE_GAP),
                       range_text({number, {gap.lo}}, {number, {gap.hi}}) + "（" + label_of(prev_key) + "の次が" +
                           label_of(next_key) + "になっています）。",
                       {next}});
    }
  }
  std::map<ArticleKey, std::vector<int>> where;
  for (const Article* a : run) where[a->key].push_back(a->paragraph);
  for (const auto& [key, paragraphs] : where) {
    if (paragraphs.size() < 2) continue;
    found.push_back({std::string(core::FINDING_ARTICLE_DUPLICATE),
                     label_of(key) + "の見出しが " + std::to_string(paragraphs.size()) + " か所にあります。", paragraphs});
  }
  for (std::size_t i = 1; i < run.size(); ++i) {
    if (run[i]->key < run[i - 1]->last) {
      found.push_back({std::string(core::FINDING_ARTICLE_ORDER),
                       label_of(run[i]->key) + "が" + label_of(run[i - 1]->last) + "の後にあり、条番号の順序が前後しています。",
                       {run[i - 1]->paragraph, run[i]->paragraph}});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const core::Finding& x, const core::Finding& y) { return x.paragraphs.back() < y.paragraphs.back(); });
  for (auto& f : found) out.push_back(std::move(f));
}

}  // namespace

std::vector<core::Finding> check_article_numbering(const ContractOutline& outline) {
  std::vector<core::Finding> out;
  std::vector<const Article*> run;
  for (const Article& a : outline.articles) {
    // Articles of one run stand next to each other because the outline only ever raises
    // `sequence`. A change of value therefore closes the run, and the last one is flushed after
    // the loop.
    if (!run.empty() && a.sequence != run.front()->sequence) {
      check_run(run, out);
      run.clear();
    }
    run.push_back(&a);
  }
  if (!run.empty()) check_run(run, out);
  return out;
}

}  // namespace pactline::checks
