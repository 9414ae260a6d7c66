#include "app/services/analyzers/font_analyzer.h"

#include <unordered_map>

#include "app/core/text_pool.h"
#include "app/services/analyzers/style_options.h"

namespace pactline::analyzers {

std::optional<std::string> FontAnalyzer::_effective_font_name(const docx::Run& run) {
  return run.effective_font_name();
}

namespace {

std::optional<std::string> majority_font(const ParagraphRecords& records) {
  std::unordered_map<std::string, std::size_t> slot_of;
  std::vector<std::pair<std::string, int>> counts;  // in order of first occurrence
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) {
      if (!r.font_name) continue;
      auto [it, inserted] = slot_of.emplace(*r.font_name, counts.size());
      if (inserted) counts.emplace_back(*r.font_name, 0);
      ++counts[it->second].second;
    }
  }
  if (counts.empty()) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    if (counts[i].second > counts[best].second) best = i;
  }
  return counts[best].first;
}

}  // namespace

std::optional<std::string> FontAnalyzer::_determine_target(const docx::WordDocument& document,
                                                           const std::string& /*policy*/) {
  return majority_font(ParagraphRecords(document));
}

std::vector<core::FormattingCandidate> FontAnalyzer::analyze(const docx::WordDocument& document,
                                                             const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

std::vector<core::FormattingCandidate> FontAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                     const StyleOptions& style_options) const {
  std::vector<core::FormattingCandidate> out;
  (void)style_options;  // every "font_policy" votes alike
  const auto target = majority_font(records);
  if (!target) return out;
  // Counted first: a growing list would be copied and held twice at its peak.
  std::size_t count = 0;
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) count += r.font_name && *r.font_name != *target;
  }
  out.reserve(count);
  core::TextPool pool;
  const core::SharedText& target_name = pool.intern(*target);
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const auto& runs = records[pi].runs;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
      const auto& name = runs[ri].font_name;
      if (!name || *name == *target) continue;
      const core::SharedText& text = runs[ri].text;
      core::FormattingCandidate c("font:" + std::to_string(pi) + ":" + std::to_string(ri), CANDIDATE_TYPE,
                                  static_cast<int>(pi), static_cast<int>(ri), text, text);
      c.reason = pool.intern(*name + " → " + *target + " に統一");
      c.data = core::FontUnifyData{target_name, pool.intern(*name)};
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace pactline::analyzers
