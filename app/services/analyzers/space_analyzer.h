#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/text_rules.h"
#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

using core::RE_ARTICLE_SPACED;
using core::RE_FULLSP_3PLUS;
using core::RE_HALFSP_3PLUS;

// Proposes, per paragraph, the text with spaced article numbers closed up and runs
// of three or more blanks of one kind cut to one. Protected paragraphs get their
// candidate switched off.
class SpaceAnalyzer final : public AppendingAnalyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::NORMALIZE_SPACE;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                      Findings& out) const override;

  // The text rules of core (text_rules.h), under the analyzer's names.
  using Deletions = core::Deletions;
  static Deletions normalize_deletions(std::string_view text);
  static std::string apply_deletions(std::string_view text, const Deletions& deletions);
  static std::string normalize(std::string_view text);
  // False when normalize() certainly leaves `text` as it is: a test far cheaper than the patterns.
  static bool may_change(std::string_view text);
};

}  // namespace pactline::analyzers
