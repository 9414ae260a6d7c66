#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/article_pattern.h"
#include "app/core/line_structure.h"
#include "app/services/analyzers/analyzer.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

inline constexpr std::string_view RE_FRONT_TERMINATOR = "[。．\\.！？!?:：;；」』）)\\]】〉》】]$";
inline constexpr std::string_view RE_FRONT_BULLET_END = "[①②③④⑤⑥⑦⑧⑨⑩・※◯○●]$";
inline constexpr std::string_view RE_BACK_NUMBER_HEAD = "^[(（]?[\\d０-９]+[)）.、）]";
inline constexpr std::string_view RE_BACK_CIRCLED = "^[①②③④⑤⑥⑦⑧⑨⑩・※◯○●]";
inline constexpr std::string_view RE_BACK_KATAKANA_LIST = "^[アイウエオカキクケコサシスセソ][\\.、)）]";
inline constexpr std::string_view RE_BACK_COMPANY =
    "(株式会社|有限会社|合同会社|（株）|\\(株\\)|Co\\.,?\\s*Ltd|Inc\\.|Corp\\.)";
// Every name RE_BACK_COMPANY knows holds one of these (see COMPANY_MARKS).
inline constexpr std::array<std::string_view, 5> BACK_COMPANY_MARKS = {"株", "会社", "Co.", "Inc.", "Corp."};
inline constexpr std::array<std::string_view, 10> BREAK_SIGNATURE_KEYWORDS = {
    "甲：", "乙：", "丙：", "署名", "捺印", "印鑑", "代表取締役", "代表者", "氏名", "商号",
};
inline constexpr std::size_t FRONT_MIN_LEN = 10;
// A line no longer than this, with no 、 or 。, stands on its own: there a company form or a
// signature word marks a signature or an address line, not a word of a sentence.
inline constexpr std::size_t SHORT_LINE_LEN = 25;

// Proposes joining two neighbouring paragraphs that look like one sentence cut
// in two (typical of text copied out of a PDF), only where joining is safe.
class BreakAnalyzer final : public Analyzer {
 public:
  static constexpr core::CandidateType CANDIDATE_TYPE = core::CandidateType::REMOVE_EXTRA_BREAK;
  static constexpr const auto& SIGNATURE_KEYWORDS = BREAK_SIGNATURE_KEYWORDS;
  core::CandidateType candidate_type() const override { return CANDIDATE_TYPE; }
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options) const override;
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const override;

  // (verdict, label of the first test that refused; "" when accepted). The labels are fixed
  // texts: asked of every paragraph, a copy of one each time cost an allocation. `line` is
  // the structural reading of the text; without it the text is read on its own (no title
  // or signature block, which only the document around a line tells).
  // `sentence_goes_on`: what follows shows that a closing mark at the end closes no sentence.
  static std::pair<bool, std::string_view> _front_ok(std::string_view text, const core::LineStructure& line,
                                                     bool sentence_goes_on = false);
  static std::pair<bool, std::string_view> _back_ok(std::string_view text, const core::LineStructure& line);
  static std::pair<bool, std::string_view> _front_ok(std::string_view text);
  static std::pair<bool, std::string_view> _back_ok(std::string_view text);
  // The same for what the text does not show: a front that ends a section (its
  // text would move under the next page setup), and list items and headings on
  // either side (their number or outline would be lost or swallow the body).
  static std::pair<bool, std::string_view> _front_structure_ok(const docx::WordDocument& document, std::size_t index);
  static std::pair<bool, std::string_view> _back_structure_ok(const docx::WordDocument& document, std::size_t index);
  // For every paragraph, the paragraph its end joins onto (0: none): the next one, or across
  // one empty paragraph that a page end left inside a sentence (text pasted out of a PDF)
  // the one after it; that join takes the empty paragraph away, and the empty-paragraph
  // rule proposes it too. Decided in document order, so that what a paragraph's lines so
  // far tell (brackets still open, the width of a full line) carries to its next line.
  static std::vector<std::size_t> _join_plan(const ParagraphRecords& records);
  // core::join_text, the join rule the formatters and the display model share.
  static std::string _join(std::string_view front, std::string_view back);
};

}  // namespace pactline::analyzers
