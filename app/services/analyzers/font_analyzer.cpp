#include "app/services/analyzers/font_analyzer.h"

#include <unordered_map>

#include "app/services/analyzers/style_options.h"

namespace pactline::analyzers {

std::optional<std::string> FontAnalyzer::_effective_font_name(const docx::Run& run) {
  return run.effective_font_name();
}

std::optional<std::string> FontAnalyzer::_determine_target(const docx::WordDocument& document,
                                                           const std::string& /*policy*/) {
  std::unordered_map<std::string, std::size_t> slot_of;
  std::vector<std::pair<std::string, int>> counts;  // in order of first occurrence
  for (const docx::Paragraph& p : document.paragraphs()) {
    for (const docx::Run& r : p.runs()) {
      auto name = _effective_font_name(r);
      if (!name) continue;
      auto [it, inserted] = slot_of.emplace(*name, counts.size());
      if (inserted) counts.emplace_back(std::move(*name), 0);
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

std::vector<core::FormattingCandidate> FontAnalyzer::analyze(const docx::WordDocument& document,
                                                             const StyleOptions& style_options) const {
  std::vector<core::FormattingCandidate> out;
  const auto target = _determine_target(document, option_text(style_options, "font_policy", "majority"));
  if (!target) return out;
  const auto paragraphs = document.paragraphs();
  for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
    const auto runs = paragraphs[pi].runs();
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
      const auto name = _effective_font_name(runs[ri]);
      if (!name || *name == *target) continue;
      const std::string text = runs[ri].text();
      core::FormattingCandidate c("font:" + std::to_string(pi) + ":" + std::to_string(ri), CANDIDATE_TYPE,
                                  static_cast<int>(pi), static_cast<int>(ri), text, text);
      c.reason = *name + " → " + *target + " に統一";
      c.data = core::FontUnifyData{*target, *name};
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace pactline::analyzers
