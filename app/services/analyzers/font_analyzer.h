#pragma once

#include <optional>
#include <string>

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Proposes the font most runs name for every run that names another.
class FontAnalyzer final : public AppendingAnalyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::FONT_UNIFY;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                      Findings& out) const override;

  // The name named by most runs; ties go to the name met first. Every policy uses this rule.
  static std::optional<std::string> _determine_target(const docx::WordDocument& document, const std::string& policy);
  // w:ascii when set, else the first non-empty of w:eastAsia, w:ascii, w:hAnsi.
  static std::optional<std::string> _effective_font_name(const docx::Run& run);
};

}  // namespace pactline::analyzers
