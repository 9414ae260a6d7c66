// Article numbering: gaps, duplicates and order of the real headings, per numbering run.
#include <algorithm>
#include <map>
#include <set>

#include "app/services/checks/contract_outline.h"

namespace pactline::checks {
namespace {

std::string range_text(const ArticleKey& first, const ArticleKey& last) {
  if (first == last) return label_of(first) + "が見つかりません";
  return label_of(first) + "から" + label_of(last) + "までが見つかりません";
}

// Missing values among 1..max of `present` (or 2..max for branch numbers), as ranges.
std::vector<std::pair<long, long>> missing_ranges(const std::set<long>& present, long from) {
  // The set iterates in ascending order, so one pass is enough. With {1, 2, 5} and `from` 1,
  // `expected` is 3 when 5 arrives, which yields the range 3 to 4. Nothing is reported beyond the
  // largest value present.
  std::vector<std::pair<long, long>> out;
  long expected = from;
  for (long v : present) {
    if (v < from) continue;
    if (v > expected) out.emplace_back(expected, v - 1);
    expected = std::max(expected, v + 1);
  }
  return out;
}

// Works on one numbering run. `where` collects the heading paragraphs of each key in run order, so
// the front entry is the first heading with that key. The `at` lookup throws for an unknown key,
// so `first_paragraph` may be asked only about keys that occur in the run.
void check_run(const std::vector<const Article*>& run, std::vector<core::Finding>& out) {
  std::map<ArticleKey, std::vector<int>> where;
  for (const Article* a : run) where[a->key].push_back(a->paragraph);
  auto first_paragraph = [&](const ArticleKey& key) { return where.at(key).front(); };

  std::vector<core::Finding> found;
  // Gaps among the main numbers; a branch article never stands in for its main article.
  // A gap points at the heading after it, where the missing article belongs.
  std::set<long> mains;
  for (const auto& [key, _] : where) {
    if (key.branch.empty()) mains.insert(key.number);
  }
  for (const auto& [a, b] : missing_ranges(mains, 1)) {
    core::Finding f{std::string(core::FINDING_ARTICLE_GAP), "", {}};
    // A range always ends just below a number that is present, so `upper_bound` finds an element
    // and can be dereferenced. For mains {1, 2, 5} the range 3 to 4 leads to 5.
    const auto next = mains.upper_bound(b);
    const ArticleKey next_key{*next, {}};
    if (a > 1) {
      // A range starting above 1 begins right after a present number, so `a - 1` is an existing
      // main article.
      const ArticleKey prev_key{a - 1, {}};
      f.message = range_text({a, {}}, {b, {}}) + "（" + label_of(prev_key) + "の次が" + label_of(next_key) + "になっています）。";
      f.paragraphs = {first_paragraph(next_key)};
    } else {
      f.message = range_text({a, {}}, {b, {}}) + "（最初の条が" + label_of(next_key) + "になっています）。";
      f.paragraphs = {first_paragraph(next_key)};
    }
    found.push_back(std::move(f));
  }
  // Gaps among the first-level branches of each article: 第3条の2, 第3条の3 …
  std::map<long, std::set<long>> branches;
  for (const auto& [key, _] : where) {
    // Deeper keys such as {3, {2, 1}} are left out here, so gaps among them are not reported.
    if (key.branch.size() == 1) branches[key.number].insert(key.branch.front());
  }
  for (const auto& [number, present] : branches) {
    for (const auto& [a, b] : missing_ranges(present, 2)) {
      const ArticleKey next_key{number, {*present.upper_bound(b)}};
      // Branch numbers start at 2, so the predecessor of a missing 第3条の2 is 第3条 itself. That key
      // is used only for its label and need not have a heading.
      const ArticleKey prev_key = a == 2 ? ArticleKey{number, {}} : ArticleKey{number, {a - 1}};
      core::Finding f{std::string(core::FINDING_ARTICLE_GAP),
                      range_text({number, {a}}, {number, {b}}) + "（" + label_of(prev_key) + "の次が" +
                          label_of(next_key) + "になっています）。",
                      {}};
      f.paragraphs = {first_paragraph(next_key)};
      found.push_back(std::move(f));
    }
  }
  for (const auto& [key, paragraphs] : where) {
    if (paragraphs.size() < 2) continue;
    found.push_back({std::string(core::FINDING_ARTICLE_DUPLICATE),
                     label_of(key) + "の見出しが " + std::to_string(paragraphs.size()) + " か所にあります。", paragraphs});
  }
  for (std::size_t i = 1; i < run.size(); ++i) {
    // Each heading is compared with its direct predecessor only. The order 1, 2, 5, 3, 4 gives one
    // finding, for 3 after 5. Equal keys are not out of order.
    if (run[i]->key < run[i - 1]->key) {
      found.push_back({std::string(core::FINDING_ARTICLE_ORDER),
                       label_of(run[i]->key) + "が" + label_of(run[i - 1]->key) + "の後にあり、条番号の順序が前後しています。",
                       {run[i - 1]->paragraph, run[i]->paragraph}});
    }
  }
  // Each finding names at least one paragraph, so `back` is valid. Findings with the same last
  // paragraph keep the order in which they were added: gaps, branch gaps, duplicates, order.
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
