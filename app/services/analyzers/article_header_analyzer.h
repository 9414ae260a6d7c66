#pragma once

#include "app/core/article_pattern.h"
#include "app/services/analyzers/analyzer.h"

namespace pactline::analyzers {

using core::ARTICLE_PATTERN;

// Proposes bold for every article heading (第N条 …) not already bold throughout.
class ArticleHeaderAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::ARTICLE_HEADER;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;

  // At least one visible run, and every visible run explicitly bold (blank runs ignored).
  static bool _already_bold(const docx::Paragraph& paragraph);
};

}  // namespace pactline::analyzers
