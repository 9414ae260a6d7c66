#include "app/services/analyzers/font_size_analyzer.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "app/services/analyzers/style_options.h"

namespace pactline::analyzers {

std::optional<std::string> font_size_problem(const StyleOptions& style_options) {
  double pt = 0;
  try {
    pt = option_number(style_options, "font_size", 10.5);
  } catch (const std::invalid_argument&) {
    return std::nullopt;  // no number: the analyzer's own rule drops the size proposals
  }
  if (pt >= FONT_SIZE_MIN_PT && pt <= FONT_SIZE_MAX_PT) return std::nullopt;  // NaN fails both
  char given[64];
  std::snprintf(given, sizeof given, "%g", pt);
  return std::string("設定「font_size」は 1〜1638 ポイントの範囲で指定してください（指定値: ") + given + "）。";
}

std::vector<core::FormattingCandidate> FontSizeAnalyzer::analyze(const docx::WordDocument& document,
                                                                 const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void FontSizeAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                      Findings& out) const {
  const double target_pt = option_number(style_options, "font_size", 10.5);
  // A size Word does not accept would be written into every run with a size of its own.
  if (!(target_pt >= FONT_SIZE_MIN_PT && target_pt <= FONT_SIZE_MAX_PT)) {
    throw std::invalid_argument("font_size out of range");
  }
  const double target_emu_real = std::trunc(target_pt * docx::EMU_PER_POINT);
  const auto target_emu = static_cast<std::int64_t>(target_emu_real);

  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  std::size_t count = 0;
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) count += r.size_emu && *r.size_emu != target_emu;
  }
  out.settle(count);
  std::unordered_map<std::int64_t, core::SharedText> reasons;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const auto& runs = records[pi].runs;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
      const auto& size = runs[ri].size_emu;
      if (!size || *size == target_emu) continue;
      const double src_pt = static_cast<double>(*size) / docx::EMU_PER_POINT;
      const core::SharedText text = records[pi].run_text(ri);
      core::FormattingCandidate c("size:" + std::to_string(pi) + ":" + std::to_string(ri), CANDIDATE_TYPE,
                                  static_cast<int>(pi), static_cast<int>(ri), text, text);
      auto& shared = reasons[*size];  // a few sizes, each written once
      if (shared.empty()) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "%.1fpt → %.1fpt に統一", src_pt, target_pt);
        shared = reason;
      }
      c.reason = shared;
      c.data = core::FontSizeData{target_pt, src_pt};
      out.push_back(std::move(c));
    }
  }
}

}  // namespace pactline::analyzers
