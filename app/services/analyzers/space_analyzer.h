#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

inline constexpr std::string_view RE_ARTICLE_SPACED = "第[\\s　]+([\\d０-９一二三四五六七八九十百千〇零]+)[\\s　]+条";
inline constexpr std::string_view RE_HALFSP_3PLUS = " {3,}";
inline constexpr std::string_view RE_FULLSP_3PLUS = "　{3,}";

// Proposes, per paragraph, the text with spaced article numbers closed up and runs
// of three or more blanks of one kind cut to one. Protected paragraphs get their
// candidate switched off.
class SpaceAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::NORMALIZE_SPACE;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const override;

  // Byte ranges [first, second) of `text`, ascending and disjoint, whose deletion is the
  // normalization: the blanks inside spaced article numbers, then every blank but the
  // first of a run of three or more of one kind. Normalization never does anything else,
  // so the formatter deletes exactly these where they stand.
  using Deletions = std::vector<std::pair<std::size_t, std::size_t>>;
  static Deletions normalize_deletions(std::string_view text);
  // `text` without the given ranges.
  static std::string apply_deletions(std::string_view text, const Deletions& deletions);
  // The one definition of blank normalization; depends on the text alone.
  static std::string normalize(std::string_view text);
  // False when normalize() certainly leaves `text` as it is: a test far cheaper than the patterns.
  static bool may_change(std::string_view text);
};

}  // namespace pactline::analyzers
