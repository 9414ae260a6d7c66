#pragma once

#include <nlohmann/json.hpp>

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Reports each section's margins as a document-level candidate, unless the
// policy is "keep_current" (the default), which proposes nothing.
class MarginAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::MARGIN_FIX;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const override;

  // {"top", "bottom", "left", "right"} -> EMU, or null where the section sets none.
  static core::MarginValues _dump_margins(const docx::Section& section);
};

}  // namespace pactline::analyzers
