#pragma once

#include <optional>
#include <string>

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// Unifies the faces of the runs per script, as Word keeps them: the Latin face (w:ascii /
// w:hAnsi) among Latin faces and the East Asian face (w:eastAsia) among East Asian ones, each
// to its setting or else to the face most runs name. Symbol faces and runs of
// private-use characters keep theirs: their glyphs are the font's own.
class FontAnalyzer final : public AppendingAnalyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::FONT_UNIFY;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                      Findings& out) const override;

  // The Latin face named by most runs; ties go to the name met first. Every policy uses this rule.
  static std::optional<std::string> _determine_target(const docx::WordDocument& document, const std::string& policy);
  // w:ascii when set, else the first non-empty of w:eastAsia, w:ascii, w:hAnsi.
  static std::optional<std::string> _effective_font_name(const docx::Run& run);
};

}  // namespace pactline::analyzers
