#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/core/article_pattern.h"
#include "app/core/line_structure.h"
#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

using core::ARTICLE_PATTERN;

// Proposes bold for every heading not already bold where bold is for: article headings
// (第N条 …, 第 1 条 as pasted text has it), captions standing alone before an article
// （目的）, and division headings (第N章 …, 附則).
class ArticleHeaderAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::ARTICLE_HEADER;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const override;

  // At least one run with visible text in the bold extent, and each such run explicitly
  // bold (blank runs ignored). Runs are those whose text makes the paragraph text.
  static bool _already_bold(const docx::Paragraph& paragraph);
  // The same for the first `extent` bytes of the paragraph's text, the extent known.
  static bool _already_bold(const docx::Paragraph& paragraph, std::size_t extent);
};

}  // namespace pactline::analyzers
