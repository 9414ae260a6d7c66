#pragma once

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Proposes the most common explicit left indent of body text for every body-text
// paragraph whose own explicit indent differs. Headings and blank paragraphs take no part.
class IndentAnalyzer final : public AppendingAnalyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::INDENT_FIX;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                      Findings& out) const override;
};

}  // namespace pactline::analyzers
