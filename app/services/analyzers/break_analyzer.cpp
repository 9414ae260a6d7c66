/*
 * Finds neighbouring paragraphs that read as one sentence cut in two and proposes joining each
 * pair. Analysis walks the paragraph records once, takes each paragraph with its successor, and
 * asks four static tests in turn: front text, back text, front structure, back structure. The
 * first refusal drops the pair, so a candidate exists only where all four accept. The text tests
 * share one set of compiled patterns, and the structure tests ask the document by the same
 * paragraph index the records use.
 */
#include "app/services/analyzers/break_analyzer.h"

#include "app/core/text_rules.h"
#include "app/utils/text.h"

namespace pactline::analyzers {

namespace {

struct Patterns {
  text::Regex front_terminator{RE_FRONT_TERMINATOR};
  text::Regex front_bullet_end{RE_FRONT_BULLET_END};
  text::Regex number_head{RE_BACK_NUMBER_HEAD};
  text::Regex circled{RE_BACK_CIRCLED};
  text::Regex katakana_list{RE_BACK_KATAKANA_LIST};
  text::Regex jp_date{RE_BACK_JP_DATE};
  text::Regex western_date{RE_BACK_WESTERN_DATE};
  text::Regex company{RE_BACK_COMPANY};
  text::NeedleSet company_marks{BACK_COMPANY_MARKS};
  text::NeedleSet signature{BREAK_SIGNATURE_KEYWORDS};
};

// Built on the first call and kept for the life of the program, so the expressions are compiled
// once however many paragraphs are tested. It is const because both text tests read the same
// instance.
const Patterns& patterns() {
  static const Patterns p;
  return p;
}

// A text shorter than the prefix is simply unequal: substr from position 0 clamps the length and
// does not throw.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The last two characters of a well-formed text: all that a pattern of one character and `$`
// can match (`$` also matches before a final line feed), which spares running it from every
// position of a long paragraph. Malformed text stays whole, and so never matches.
text::CheckedText last_two_characters(const text::CheckedText& t) {
  if (!t.valid()) return t;
  const std::string_view v = t.view();
  std::size_t start = v.size();
  // Each turn steps back over UTF-8 continuation bytes (10xxxxxx) to a lead byte. For "です。", nine
  // bytes, start goes from 9 to 6 and then 3, leaving "す。". A text of one character stops at 0 and
  // is returned whole.
  for (int characters = 0; characters < 2 && start > 0; ++characters) {
    do --start;
    while (start > 0 && (static_cast<unsigned char>(v[start]) & 0xC0) == 0x80);
  }
  return text::CheckedText(v.substr(start));
}

}  // namespace

// Tests run in order and the first that refuses gives the label. Dates are refused only at the
// head of a back, so a front may begin with one.
std::pair<bool, std::string_view> BreakAnalyzer::_front_ok(std::string_view text) {
  const Patterns& re = patterns();
  const std::string_view s = text::trim(text);
  if (s.empty()) return {false, "空段落"};
  // The limit passed is 9, so a length of exactly 10 is accepted. Only the front has a minimum:
  // the tail of a cut sentence may be short.
  if (!text::longer_than(s, FRONT_MIN_LEN - 1)) return {false, "短すぎる"};
  if (core::is_article_heading(s)) return {false, "条見出し"};
  const text::CheckedText checked(s);  // checked once for all the patterns below
  const text::CheckedText end = last_two_characters(checked);
  if (re.front_terminator.search(end)) return {false, "句読点・閉じ記号で終わっている"};
  if (re.front_bullet_end.search(end)) return {false, "箇条書き記号で終わっている"};
  // The front uses the same head patterns as the back, because a list item's body should not
  // absorb the next paragraph. "(3) 支払" matches, while "3日以内" does not, as no bracket, full stop
  // or comma follows the digit.
  if (re.number_head.search(checked)) return {false, "箇条書きアイテムの中身"};
  if (re.circled.search(checked)) return {false, "丸数字始まり"};
  if (re.katakana_list.search(checked)) return {false, "カタカナ列挙"};
  // The plain search for marks spares most texts the regex. A name added to RE_BACK_COMPANY that
  // holds none of the marks would never reach it, so extend both together.
  if (re.company_marks.found_in(s) && re.company.search(checked)) {
    return {false, "会社名らしき記載を含む"};
  }
  // These keywords count anywhere in the text, so a sentence that merely mentions 署名 is refused
  // too. 住所 below counts only at the start.
  if (re.signature.found_in(s)) return {false, "署名欄らしき記載を含む"};
  if (starts_with(s, "住所")) return {false, "住所欄"};
  return {true, ""};
}

std::pair<bool, std::string_view> BreakAnalyzer::_back_ok(std::string_view text) {
  const Patterns& re = patterns();
  const std::string_view s = text::trim(text);
  if (s.empty()) return {false, "空段落"};
  if (core::is_article_heading(s)) return {false, "条見出しで始まる"};
  const text::CheckedText checked(s);  // checked once for all the patterns below
  if (re.number_head.search(checked)) return {false, "番号付きで始まる"};
  if (re.circled.search(checked)) return {false, "丸数字・記号で始まる"};
  if (re.katakana_list.search(checked)) return {false, "カタカナ列挙で始まる"};
  if (re.jp_date.search(checked)) return {false, "和暦日付で始まる"};
  if (re.western_date.search(checked)) return {false, "西暦日付で始まる"};
  if (re.company_marks.found_in(s) && re.company.search(checked)) {
    return {false, "会社名らしき記載を含む"};
  }
  if (re.signature.found_in(s)) return {false, "署名欄らしき記載を含む"};
  if (starts_with(s, "住所")) return {false, "住所欄"};
  return {true, ""};
}

std::pair<bool, std::string_view> BreakAnalyzer::_front_structure_ok(const docx::WordDocument& document,
                                                                std::size_t index) {
  if (document.paragraph(index).has_section_break()) return {false, "セクション区切りで終わっている"};
  const docx::ParagraphStructure s = document.structure(index);
  if (s.numbered) return {false, "自動番号付きの段落"};
  if (s.heading) return {false, "見出し段落（アウトラインレベル付き）"};
  return {true, ""};
}

// Unlike the front, a back that carries a section break is not refused here.
std::pair<bool, std::string_view> BreakAnalyzer::_back_structure_ok(const docx::WordDocument& document,
                                                               std::size_t index) {
  const docx::ParagraphStructure s = document.structure(index);
  if (s.numbered) return {false, "自動番号付きの段落"};
  if (s.heading) return {false, "見出し段落（アウトラインレベル付き）"};
  return {true, ""};
}

std::string BreakAnalyzer::_join(std::string_view front, std::string_view back) { return core::join_text(front, back); }

std::vector<core::FormattingCandidate> BreakAnalyzer::analyze(const docx::WordDocument& document,
                                                              const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

std::vector<core::FormattingCandidate> BreakAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                      const StyleOptions& /*style_options*/) const {
  std::vector<core::FormattingCandidate> out;
  const docx::WordDocument& document = records.document();
  const std::size_t n = records.size();
  if (n < 2) return out;
  const auto texts = [&](std::size_t i) { return records[i].text.view(); };
  const core::SharedText reason("この改行で後段落と結合（安全条件 OK）");
  // Pairs overlap: a paragraph can be the back of one and the front of the next. If 3, 4 and 5 all
  // qualify, break:3 and break:4 both come out, each holding the joined text of its own two
  // paragraphs only.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // A table or content control between two paragraphs makes them no pair; range markers do not.
    if (!records[i].adjacent_to_next) continue;
    // Text is tested before structure, so document.structure is asked only for pairs whose wording
    // already passed. The labels are dropped here; only the verdicts count.
    if (!_front_ok(texts(i)).first || !_back_ok(texts(i + 1)).first) continue;
    if (!_front_structure_ok(document, i).first || !_back_structure_ok(document, i + 1).first) continue;
    const core::SharedText joined(_join(texts(i), texts(i + 1)));
    // The candidate is filed under the front paragraph. The -1 stands where the run analyzers put
    // a run index, as this finding concerns whole paragraphs.
    core::FormattingCandidate c("break:" + std::to_string(i), CANDIDATE_TYPE, static_cast<int>(i), -1, records[i].text,
                                joined);
    c.reason = reason;
    c.data = core::BreakData{i + 1, joined, records[i + 1].text};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
