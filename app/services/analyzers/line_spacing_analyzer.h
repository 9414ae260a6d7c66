#pragma once

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Proposes the configured spacing for every paragraph whose own spacing lies
// outside TOLERANCE of it. A fixed (exact / at-least) spacing is always proposed;
// its `src` is the line height in EMU and its reason names it in points.
class LineSpacingAnalyzer final : public AppendingAnalyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::LINE_SPACING;
  static constexpr double TOLERANCE = 0.02;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                      Findings& out) const override;
};

}  // namespace pactline::analyzers
