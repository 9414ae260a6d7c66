#pragma once

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Indents carry structure: within one level (the body paragraphs and 項 of the articles; the
// items of one marker family, 号 with 号, sub-items with sub-items) proposes the level's most
// common explicit left indent for every paragraph whose own explicit indent differs. Headings,
// divisions, captions, the title, dates, signature lines, centred or right-aligned lines and
// blank paragraphs take no part.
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
