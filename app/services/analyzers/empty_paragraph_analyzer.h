#pragma once

#include <array>
#include <string_view>

#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

inline constexpr std::array<std::string_view, 11> EMPTY_SIGNATURE_KEYWORDS = {
    "甲：", "乙：", "丙：", "署名", "捺印", "印鑑", "代表取締役", "代表者", "氏名", "住所", "商号",
};

// Proposes deleting all but the first of every run of consecutive empty
// paragraphs. A run is left alone as a whole when it holds a page break or any
// paragraph with content besides blanks (a section break, a picture, a bookmark,
// a field ...) or with a list number, or when a signature block follows it. Only
// paragraphs next to each other in the body (range markers aside) form a run.
class EmptyParagraphAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::REMOVE_EMPTY_PARAGRAPH;
  static constexpr const auto& SIGNATURE_KEYWORDS = EMPTY_SIGNATURE_KEYWORDS;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const override;

  static bool _has_page_break(const docx::Paragraph& paragraph);
  static bool _is_signature_block(std::string_view text);
};

}  // namespace pactline::analyzers
