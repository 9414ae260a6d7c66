#include "app/core/text_rules.h"

#include <algorithm>
#include <iterator>

#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/text_search.h"
#include "app/utils/utf8.h"

namespace pactline::core {

namespace {

constexpr std::string_view IDEOGRAPHIC_SPACE = "　";
constexpr std::size_t KANJI_BYTES = 3;  // 第 and 条 in UTF-8

// Kept stretches of the text after step 1, each as (its start in that result, its start
// in the text), in order: step 1 deletes a few blanks, so a handful of stretches map the
// result back where a table of every byte would cost a write per byte.
using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;

std::size_t origin_of(const Stretches& stretches, std::size_t k) {
  const auto it = std::prev(std::upper_bound(stretches.begin(), stretches.end(), k,
                                             [](std::size_t v, const auto& s) { return v < s.first; }));
  return it->second + (k - it->first);
}

// Marks for deletion every unit but the first of each run of three or more `unit`s in `s`.
void collapse_runs(std::string_view s, std::string_view unit, const Stretches& stretches,
                   std::vector<std::pair<std::size_t, std::size_t>>& out) {
  for (std::size_t i = text::find_bytes(s, unit); i != std::string_view::npos;) {
    std::size_t j = i;
    while (s.substr(j, unit.size()) == unit) j += unit.size();
    if (j - i >= 3 * unit.size()) {
      // Byte by byte, since step 1 may have cut between them.
      for (std::size_t k = i + unit.size(); k < j; ++k) {
        const std::size_t at = origin_of(stretches, k);
        if (!out.empty() && out.back().second == at) {
          ++out.back().second;  // one range for a run, not a range per byte to sort
        } else {
          out.emplace_back(at, at + 1);
        }
      }
    }
    i = text::find_bytes(s, unit, j);
  }
}

}  // namespace

bool has_spaced_article_start(std::string_view text) {
  constexpr std::string_view DAI = "第";
  for (std::size_t at = text.find(DAI); at != std::string_view::npos; at = text.find(DAI, at + DAI.size())) {
    std::size_t next = at + DAI.size();
    if (next < text.size() && text::is_space(text::decode_next(text, next))) return true;
  }
  return false;
}

Deletions normalize_deletions(std::string_view text) {
  static const text::Regex article_spaced(RE_ARTICLE_SPACED);
  Deletions out;
  // Step 1, on the text as it is: the blanks around the numeral of 第 N 条. Most
  // paragraphs have no 第 followed by a blank, which the pattern starts with.
  if (has_spaced_article_start(text)) {
    const text::CheckedText checked(text);  // checked once for every search below
    for (std::size_t start = 0; start < text.size();) {
      const auto m = article_spaced.find(checked, start);
      if (!m || !m->groups.at(0)) break;
      const std::size_t numeral_begin = static_cast<std::size_t>(m->groups[0]->data() - text.data());
      const std::size_t numeral_end = numeral_begin + m->groups[0]->size();
      out.emplace_back(m->begin + KANJI_BYTES, numeral_begin);
      out.emplace_back(numeral_end, m->end - KANJI_BYTES);
      start = m->end;
    }
  }
  // Without step 1, steps 2 and 3 read the text itself and need three blanks of one kind
  // in a row: most paragraphs end here, before any copy of the text.
  if (out.empty() && text.find("   ") == std::string_view::npos &&
      text::find_bytes(text, "\u3000\u3000\u3000") == std::string_view::npos) {
    return out;
  }
  // Steps 2 and 3 act on the result of step 1. Deleting ASCII spaces always leaves one of a
  // run, so it never joins two runs of ideographic spaces: both steps can read that result.
  std::string after_step_one;
  Stretches stretches;
  std::size_t kept_from = 0;
  for (const auto& [begin, end] : out) {  // ascending and disjoint
    stretches.emplace_back(after_step_one.size(), kept_from);
    after_step_one.append(text.substr(kept_from, begin - kept_from));
    kept_from = end;
  }
  stretches.emplace_back(after_step_one.size(), kept_from);
  const std::string_view s1 = out.empty() ? text : after_step_one.append(text.substr(kept_from));
  collapse_runs(s1, " ", stretches, out);
  collapse_runs(s1, IDEOGRAPHIC_SPACE, stretches, out);

  std::sort(out.begin(), out.end());
  Deletions merged;
  for (const auto& [begin, end] : out) {
    if (begin >= end) continue;
    if (!merged.empty() && begin <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, end);
    } else {
      merged.emplace_back(begin, end);
    }
  }
  return merged;
}

std::string apply_deletions(std::string_view text, const Deletions& deletions) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& [begin, end] : deletions) {
    out.append(text.substr(at, begin - at));
    at = end;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

std::string normalize(std::string_view text) { return apply_deletions(text, normalize_deletions(text)); }

std::string join_text(std::string_view front, std::string_view back) {
  const std::string_view f = text::trim_right(front);
  const std::string_view b = text::trim_left(back);
  if (f.empty()) return std::string(b);
  if (b.empty()) return std::string(f);
  std::string out(f);
  if (needs_join_space(f, b)) out += ' ';
  out += b;
  return out;
}

bool needs_join_space(std::string_view front, std::string_view back) {
  return !front.empty() && !back.empty() && text::is_ascii_alnum(text::last_char(front)) &&
         text::is_ascii_alnum(text::first_char(back));
}

}  // namespace pactline::core
