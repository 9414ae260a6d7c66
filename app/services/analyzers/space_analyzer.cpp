#include "app/services/analyzers/space_analyzer.h"

#include <algorithm>

#include "app/services/analyzers/layout_protection_analyzer.h"
#include "app/utils/text.h"

namespace pactline::analyzers {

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

SpaceAnalyzer::Deletions SpaceAnalyzer::normalize_deletions(std::string_view text) {
  static const text::Regex article_spaced(RE_ARTICLE_SPACED);
  Deletions out;
  // Step 1, on the text as it is: the blanks around the numeral of 第 N 条.
  for (std::size_t start = 0; start < text.size();) {
    const auto m = article_spaced.find(text, start);
    if (!m || !m->groups.at(0)) break;
    const std::size_t numeral_begin = static_cast<std::size_t>(m->groups[0]->data() - text.data());
    const std::size_t numeral_end = numeral_begin + m->groups[0]->size();
    out.emplace_back(m->begin + KANJI_BYTES, numeral_begin);
    out.emplace_back(numeral_end, m->end - KANJI_BYTES);
    start = m->end;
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

std::string SpaceAnalyzer::apply_deletions(std::string_view text, const Deletions& deletions) {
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

std::string SpaceAnalyzer::normalize(std::string_view text) { return apply_deletions(text, normalize_deletions(text)); }

bool SpaceAnalyzer::may_change(std::string_view text) {
  // Step 1 needs 第 and 条; steps 2 and 3 need three blanks of one kind in a row.
  return (text.find("第") != std::string_view::npos && text.find("条") != std::string_view::npos) ||
         text.find("   ") != std::string_view::npos || text.find("　　　") != std::string_view::npos;
}

std::vector<core::FormattingCandidate> SpaceAnalyzer::analyze(const docx::WordDocument& document,
                                                              const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

std::vector<core::FormattingCandidate> SpaceAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                      const StyleOptions& /*style_options*/) const {
  std::vector<core::FormattingCandidate> out;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const std::string& text = records[pi].text;
    if (text.empty() || !may_change(text)) continue;
    std::string normalized = normalize(text);
    if (normalized == text) continue;

    // Judged only where there is something to protect.
    const ProtectionInfo info = LayoutProtectionAnalyzer::protection(records[pi]);
    core::FormattingCandidate c("space:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, text,
                                normalized);
    c.enabled = !info.is_protected;
    if (info.is_protected) {
      const auto description = info.primary_reason() ? protection_description(*info.primary_reason()) : std::nullopt;
      c.reason = description ? std::string(*description) : "保護対象のため初期状態では除外しています";
    } else {
      c.reason = "連続する空白を整理";
    }
    c.extra["normalized"] = std::move(normalized);
    c.extra["protected"] = info.is_protected;
    if (const auto primary = info.primary_reason()) {
      c.extra["protection_reason"] = *primary;
    } else {
      c.extra["protection_reason"] = nullptr;
    }
    c.extra["protection_reasons"] = info.reasons;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
