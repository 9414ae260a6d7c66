#pragma once

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

#include <optional>
#include <string>

namespace pactline::analyzers {

// The body sizes a target may have, in points: what Word accepts for a run (1 to 1638 pt,
// in half points), which holds every size a contract uses.
inline constexpr double FONT_SIZE_MIN_PT = 1.0;
inline constexpr double FONT_SIZE_MAX_PT = 1638.0;

// Why the "font_size" of `style_options` cannot be a target, in Japanese naming the
// setting and the range; nothing when it can, is absent, or is no number at all.
std::optional<std::string> font_size_problem(const StyleOptions& style_options);

// Proposes the configured body size for every run of body text with an explicit size of its own
// that differs. The title, divisions and headings keep a size of their own, one the body text
// around them does not share.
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
