#include "app/core/text_rules.h"

#include <algorithm>

#include "app/utils/text.h"

namespace pactline::core {

namespace {

constexpr std::string_view IDEOGRAPHIC_SPACE = "　";
constexpr std::size_t KANJI_BYTES = 3;  // 第 and 条 in UTF-8

// Marks for deletion every unit but the first of each run of three or more `unit`s in `s`.
void collapse_runs(std::string_view s, std::string_view unit, const std::vector<std::size_t>& origin,
                   std::vector<std::pair<std::size_t, std::size_t>>& out) {
  for (std::size_t i = s.find(unit); i != std::string_view::npos;) {
    std::size_t j = i;
    while (s.substr(j, unit.size()) == unit) j += unit.size();
    if (j - i >= 3 * unit.size()) {
      // Byte by byte through `origin`, since step 1 may have cut between them.
      for (std::size_t k = i + unit.size(); k < j; ++k) out.emplace_back(origin[k], origin[k] + 1);
    }
    i = s.find(unit, j);
  }
}

}  // namespace

Deletions normalize_deletions(std::string_view text) {
  static const text::Regex article_spaced(RE_ARTICLE_SPACED);
  Deletions out;
  // Step 1, on the text as it is: the blanks around the numeral of 第 N 条. Half the
  // paragraphs of a contract have no 第 at all, and the pattern starts with one.
  const bool may_cite = text.find("第") != std::string_view::npos;
  for (std::size_t start = 0; may_cite && start < text.size();) {
    const auto m = article_spaced.find(text, start);
    if (!m || !m->groups.at(0)) break;
    const std::size_t numeral_begin = static_cast<std::size_t>(m->groups[0]->data() - text.data());
    const std::size_t numeral_end = numeral_begin + m->groups[0]->size();
    out.emplace_back(m->begin + KANJI_BYTES, numeral_begin);
    out.emplace_back(numeral_end, m->end - KANJI_BYTES);
    start = m->end;
  }
  // Without step 1, steps 2 and 3 read the text itself and need three blanks of one kind
  // in a row: most paragraphs end here, without the byte map below.
  if (out.empty() && text.find("   ") == std::string_view::npos &&
      text.find("\u3000\u3000\u3000") == std::string_view::npos) {
    return out;
  }
  // Steps 2 and 3 act on the result of step 1. Deleting ASCII spaces always leaves one of a
  // run, so it never joins two runs of ideographic spaces: both steps can read that result.
  std::string s1;
  std::vector<std::size_t> origin;  // byte of `s1` -> byte of `text`
  s1.reserve(text.size());
  origin.reserve(text.size());
  std::size_t next = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    while (next < out.size() && k >= out[next].second) ++next;
    if (next < out.size() && k >= out[next].first) continue;
    s1 += text[k];
    origin.push_back(k);
  }
  collapse_runs(s1, " ", origin, out);
  collapse_runs(s1, IDEOGRAPHIC_SPACE, origin, out);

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
