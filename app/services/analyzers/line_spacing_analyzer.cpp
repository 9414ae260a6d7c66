#include "app/services/analyzers/line_spacing_analyzer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>


namespace pactline::analyzers {

std::vector<core::FormattingCandidate> LineSpacingAnalyzer::analyze(const docx::WordDocument& document,
                                                                    const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void LineSpacingAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                         Findings& out) const {
  if (!style_options.usable("line_spacing")) return;
  const double target = style_options.line_spacing;
  const auto proposed = [&](const std::optional<docx::LineSpacing>& spacing) {
    return spacing && std::isfinite(spacing->value) &&
           !(spacing->is_multiple && std::fabs(spacing->value - target) <= TOLERANCE);
  };
  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  std::size_t count = 0;
  for (const ParagraphRecord& p : records) count += proposed(p.line_spacing());
  out.settle(count);
  std::map<std::pair<bool, double>, core::SharedText> reasons;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const std::optional<docx::LineSpacing> spacing = records[pi].line_spacing();
    if (!proposed(spacing)) continue;
    const core::SharedText& text = records[pi].text;
    core::FormattingCandidate c("ls:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, text, text);
    auto& shared = reasons[{spacing->is_multiple, spacing->value}];  // a few values, each written once
    if (shared.empty()) {
      char reason[160];
      if (spacing->is_multiple) {
        std::snprintf(reason, sizeof reason, "行間 %.2f → %.2f に統一", spacing->value, target);
      } else {
        // A fixed line height is a length, not a multiple: show it in points.
        std::snprintf(reason, sizeof reason, "行間 固定%.2fpt → %.2f に統一",
                      spacing->value / static_cast<double>(docx::EMU_PER_POINT), target);
      }
      shared = reason;
    }
    c.reason = shared;
    c.data = core::LineSpacingData{target, spacing->value};
    out.push_back(std::move(c));
  }
}

}  // namespace pactline::analyzers
