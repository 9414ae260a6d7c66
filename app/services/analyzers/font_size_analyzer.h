#pragma once

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Proposes the configured body size for every run with an explicit size of its own that differs.
class FontSizeAnalyzer final : public AppendingAnalyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::FONT_SIZE_UNIFY;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                      Findings& out) const override;
};

}  // namespace pactline::analyzers
