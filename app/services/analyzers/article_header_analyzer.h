#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/core/article_pattern.h"
#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

using core::ARTICLE_PATTERN;

// Proposes bold for every article heading (第N条 …) not already bold throughout.
class ArticleHeaderAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::ARTICLE_HEADER;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const override;

  // Byte end of the part of the text that bold is for: the whole text when only blanks follow
  // the heading, else the heading alone (the article number and a bracketed title right after
  // it), so that the body of 「第1条　甲は…」 stays as it is. Absent when there is no heading.
  static std::optional<std::size_t> _bold_extent(std::string_view text);
  static std::size_t _bold_extent(std::string_view text, const core::ArticleHeading& heading);
  // At least one run with visible text in the bold extent, and each such run explicitly
  // bold (blank runs ignored). Runs are those whose text makes the paragraph text.
  static bool _already_bold(const docx::Paragraph& paragraph);
  // The same for the first `extent` bytes of the paragraph's text, the extent known.
  static bool _already_bold(const docx::Paragraph& paragraph, std::size_t extent);
};

}  // namespace pactline::analyzers
