#include "app/services/analyzers/break_analyzer.h"

#include "app/core/document_structure.h"
#include "app/core/text_rules.h"
#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/text_search.h"
#include "app/utils/utf8.h"

namespace pactline::analyzers {

namespace {

struct Patterns {
  text::Regex front_terminator{RE_FRONT_TERMINATOR};
  text::Regex front_bullet_end{RE_FRONT_BULLET_END};
  text::Regex number_head{RE_BACK_NUMBER_HEAD};
  text::Regex circled{RE_BACK_CIRCLED};
  text::Regex katakana_list{RE_BACK_KATAKANA_LIST};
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

// What a line that stands alone is, as a refusal names it.
std::string_view alone_label(core::LineKind kind, bool front) {
  using core::LineKind;
  switch (kind) {
    case LineKind::ARTICLE: return front ? "条見出し" : "条見出しで始まる";
    case LineKind::DIVISION:
    case LineKind::SUPPLEMENTARY: return "章・節・附則の見出し";
    case LineKind::CAPTION: return "条の見出し（括弧書き）";
    case LineKind::APPENDIX: return "別紙・別表の見出し";
    case LineKind::KI:
    case LineKind::IJOU: return "記・以上";
    case LineKind::TITLE: return "表題";
    case LineKind::SIGNATURE: return "署名欄";
    case LineKind::DATE: return "日付";
    default: return "単独の行";
  }
}

// Where a company form or a signature word marks a signature or address line: a line of
// the signature block, or a short line of its own that is no sentence. Inside a sentence
// that a line end cut (「…株式会社\n甲に対し…」) it is just a word.
bool signature_context(std::string_view s, const core::LineStructure& line) {
  if (line.kind == core::LineKind::SIGNATURE || core::looks_signature_line(s)) return true;
  return !text::longer_than(s, SHORT_LINE_LEN) && s.find("、") == std::string_view::npos &&
         s.find("。") == std::string_view::npos;
}

std::pair<bool, std::string_view> company_or_signature(std::string_view s, const text::CheckedText& checked,
                                                       const core::LineStructure& line) {
  const Patterns& re = patterns();
  const bool company = re.company_marks.found_in(s) && re.company.search(checked);
  const bool signature = re.signature.found_in(s);
  if (!(company || signature) || !signature_context(s, line)) return {true, ""};
  return {false, company ? "会社名らしき記載を含む" : "署名欄らしき記載を含む"};
}

}  // namespace

std::pair<bool, std::string_view> BreakAnalyzer::_front_ok(std::string_view text) {
  return _front_ok(text, core::read_line(text));
}

std::pair<bool, std::string_view> BreakAnalyzer::_back_ok(std::string_view text) {
  return _back_ok(text, core::read_line(text));
}

std::pair<bool, std::string_view> BreakAnalyzer::_front_ok(std::string_view text, const core::LineStructure& line,
                                                           bool sentence_goes_on) {
  const Patterns& re = patterns();
  const std::string_view s = text::trim(text);
  if (s.empty()) return {false, "空段落"};
  if (!text::longer_than(s, FRONT_MIN_LEN - 1)) return {false, "短すぎる"};
  // A heading, a date or a signature line is a paragraph of its own. An article heading
  // followed by its first clause (「第一条　この法律は、…」) is a sentence like any other,
  // and so is a numbered clause or item: their wrapped lines join.
  if (core::DocumentStructure::stands_alone(line)) return {false, alone_label(line.kind, true)};
  const text::CheckedText checked(s);  // checked once for all the patterns below
  const text::CheckedText end = last_two_characters(checked);
  if (!sentence_goes_on && (line.ends_sentence || re.front_terminator.search(end))) {
    return {false, "句読点・閉じ記号で終わっている"};
  }
  if (re.front_bullet_end.search(end)) return {false, "箇条書き記号で終わっている"};
  if (const auto verdict = company_or_signature(s, checked, line); !verdict.first) return verdict;
  if (starts_with(s, "住所") && signature_context(s, line)) return {false, "住所欄"};
  return {true, ""};
}

std::pair<bool, std::string_view> BreakAnalyzer::_back_ok(std::string_view text, const core::LineStructure& line) {
  using core::LineKind;
  using core::MarkerFamily;
  const Patterns& re = patterns();
  const std::string_view s = text::trim(text);
  if (s.empty()) return {false, "空段落"};
  if (line.kind == LineKind::ARTICLE || core::DocumentStructure::stands_alone(line)) {
    return {false, alone_label(line.kind, false)};
  }
  // Every item marker and clause number starts a paragraph of its own.
  if (line.kind == LineKind::ITEM || line.kind == LineKind::CLAUSE) {
    switch (line.marker) {
      case MarkerFamily::CIRCLED: return {false, "丸数字・記号で始まる"};
      case MarkerFamily::KATAKANA:
      case MarkerFamily::KATAKANA_PAREN:
      case MarkerFamily::IROHA: return {false, "カタカナ列挙で始まる"};
      default: return {false, "番号付きで始まる"};
    }
  }
  const text::CheckedText checked(s);  // checked once for all the patterns below
  // Marks the reading above leaves to the text: 「1、」, bullets, 「ア、」.
  if (re.number_head.search(checked)) return {false, "番号付きで始まる"};
  if (re.circled.search(checked)) return {false, "丸数字・記号で始まる"};
  if (re.katakana_list.search(checked)) return {false, "カタカナ列挙で始まる"};
  if (const auto verdict = company_or_signature(s, checked, line); !verdict.first) return verdict;
  if (starts_with(s, "住所") && signature_context(s, line)) return {false, "住所欄"};
  return {true, ""};
}

std::pair<bool, std::string_view> BreakAnalyzer::_front_structure_ok(const docx::WordDocument& document,
                                                                std::size_t index) {
  if (document.join_refusal(index) == docx::JoinRefusal::ENDS_SECTION) return {false, "セクション区切りで終わっている"};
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

namespace {

// The printed width of a line, in half-width cells, blanks not counted unless asked:
// extraction puts blanks where the page had none. Read byte by byte, as it is asked of every line: a
// character below U+0800 or a half-width form takes one cell, any other two.
std::size_t printed_width(std::string_view s, bool blanks = false) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t width = 0;
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (blanks || !(b == ' ' || (b >= 0x09 && b <= 0x0D))) ++width;
      ++i;
    } else if (b < 0xE0) {
      ++width;
      i += 2;
    } else if (b < 0xF0) {
      const unsigned char b1 = i + 1 < n ? p[i + 1] : 0;
      const unsigned char b2 = i + 2 < n ? p[i + 2] : 0;
      const bool ideographic_space = b == 0xE3 && b1 == 0x80 && b2 == 0x80;
      const bool half = b == 0xEF && ((b1 == 0xBD && b2 >= 0xA1) || b1 == 0xBE || (b1 == 0xBF && b2 <= 0x9C));
      if (blanks || !ideographic_space) width += half ? 1 : 2;
      i += 3;
    } else {
      width += 2;
      i += 4;
    }
  }
  return width;
}

bool is_closing(char32_t c) {
  return c == U'）' || c == U')' || c == U'」' || c == U'』' || c == U'】' || c == U'〕' || c == U'］';
}

// The brackets still open after `s`, `open` of them open before it; a closing bracket with
// none open (one opened before the paragraph's first line was seen) counts for nothing.
// （ ） ［ ］ are EF BC 88/89/BB/BD, 「 」 『 』 【 】 〔 〕 E3 80 8C to 95: read on the bytes.
std::size_t open_after(std::string_view s, std::size_t open) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  const auto close = [&] {
    if (open > 0) --open;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    if (b == '(') {
      ++open;
    } else if (b == ')') {
      close();
    } else if ((b == 0xEF || b == 0xE3) && i + 2 < n) {
      const unsigned char b1 = p[i + 1];
      const unsigned char b2 = p[i + 2];
      if (b == 0xEF && b1 == 0xBC) {
        if (b2 == 0x88 || b2 == 0xBB) ++open;
        else if (b2 == 0x89 || b2 == 0xBD) close();
      } else if (b == 0xE3 && b1 == 0x80 && b2 >= 0x8C && b2 <= 0x95 && b2 != 0x92 && b2 != 0x93) {
        if ((b2 & 1) == 0) ++open;
        else close();
      }
      i += 2;
    }
  }
  return open;
}

// The last character is one RE_FRONT_TERMINATOR matches: a stop, a colon, a closing bracket.
bool ends_with_closing_mark(std::string_view s) {
  switch (text::last_char(s)) {
    case U'。': case U'．': case U'.': case U'！': case U'？': case U'!': case U'?': case U':': case U'：':
    case U';': case U'；': case U'」': case U'』': case U'）': case U')': case U']': case U'】': case U'〉':
    case U'》':
      return true;
    default:
      return false;
  }
}

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (starts_with(s, w)) return true;
  }
  return false;
}

// A back that only goes on with the sentence before it: a particle or a conjunction that no
// sentence opens with. After a closing bracket (「…（…を除く。）」「の規定により…」) the
// sentence has not ended.
bool goes_on_after_bracket(std::string_view front, std::string_view back) {
  const char32_t last = text::last_char(front);
  if (!is_closing(last)) return false;
  return starts_with_any(back, {"を", "に", "の", "が", "へ", "と", "で", "は、", "又は", "及び", "並びに", "若しくは"});
}

// The second sentence of one clause: its proviso or its latter part.
bool second_sentence(std::string_view back) { return starts_with_any(back, {"ただし、", "この場合において"}); }

// An item stands indented under its clause: a line left of an item's own left edge is no
// line of that item (「二　…の合算額」, then the unnumbered clause 「前項の期間は、…」).
bool left_of_item(const ParagraphRecord& front, const ParagraphRecord& back) {
  return back.left_indent_emu().value_or(0) < front.left_indent_emu().value_or(0);
}

// Hiragana (U+3041 to U+309F, E3 81 81 to E3 82 9F): a Japanese sentence has it in nearly every
// line; a heading, a name, an address or a line of another language mostly has none.
bool has_hiragana(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i + 2 < s.size(); ++i) {
    if (p[i] == 0xE3 && ((p[i + 1] == 0x81 && p[i + 2] >= 0x81) || (p[i + 1] == 0x82 && p[i + 2] <= 0x9F))) return true;
  }
  return false;
}

// An item's first line that a line end cut runs as wide as the page lets it: the line after
// it is no wider. One well short of the next line, with no comma in it and not stopped on a
// particle (「…の取扱いについては」), is the item's heading: 「（２）本件に関する質問」 over its
// text, 「2.<tab>Definitions」 over its first sentence. Widths here count the blanks: on the
// printed line those inside 「平成 13 年」 took room.
bool item_heading(std::string_view front, std::string_view back) {
  const char32_t last = text::last_char(front);
  if (last >= U'\u3041' && last <= U'\u309F') return false;
  for (std::string_view comma : {"、", "，", ",", "；", ";"}) {
    if (front.find(comma) != std::string_view::npos) return false;
  }
  const std::size_t front_width = printed_width(front, true);
  return 4 * printed_width(back, true) > 5 * front_width + 16;
}

// One empty paragraph between `front` and `front` + 2 that holds nothing: a page break, a
// section break, a bookmark or a list number there is the writer's own.
bool page_end_gap(const ParagraphRecords& records, std::size_t front) {
  const std::size_t gap = front + 1;
  if (front + 2 >= records.size()) return false;
  if (!records[front].adjacent_to_next || !records[gap].adjacent_to_next) return false;
  const ParagraphRecord& empty = records[gap];
  return text::is_blank(empty.text.view()) && !text::is_blank(records[front + 2].text.view()) &&
         empty.handle.is_removable_blank() && !empty.handle.has_page_break() &&
         !records.document().structure(gap).numbered;
}

}  // namespace

std::vector<std::size_t> BreakAnalyzer::_join_plan(const ParagraphRecords& records) {
  const std::size_t n = records.size();
  std::vector<std::size_t> plan(n, 0);
  if (n < 2) return plan;
  const docx::WordDocument& document = records.document();
  const core::DocumentStructure& structure = records.structure();
  // Of the paragraph the line at `i` is part of so far: the brackets still open before it,
  // and the printed width of the line before it (0 when it is the first line).
  std::size_t open = 0;
  std::size_t previous_width = 0;
  bool in_item = false;  // the paragraph opens with an item marker
  std::size_t line = n;  // the line `open`, `previous_width` and `in_item` are about (none yet)
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (text::is_blank(records[i].text.view())) continue;  // the gap of a join across a page end included
    if (i != line) {
      open = 0;
      previous_width = 0;
      in_item = structure.kind(i) == core::LineKind::ITEM;
      line = i;
    }
    // A table or content control between two paragraphs makes them no pair; range markers do not.
    if (!records[i].adjacent_to_next) continue;
    std::size_t back = i + 1;
    const std::string_view front_text = text::trim(records[i].text.view());
    if (text::is_blank(records[back].text.view())) {
      // An empty line between two lines of Japanese text is where a page ended; elsewhere
      // (English text, headings, names and addresses) it is the writer's own separator.
      if (!page_end_gap(records, i) || !has_hiragana(front_text)) continue;
      back = i + 2;
    }
    const core::LineStructure& front_line = structure[i];
    if (core::DocumentStructure::stands_alone(front_line)) continue;
    const std::string_view back_text = text::trim(records[back].text.view());
    std::size_t width = 0;
    if (previous_width > 0) {
      width = printed_width(front_text);
      // A line well short of the line before it in the same paragraph is that paragraph's last.
      if (4 * width < 3 * previous_width) continue;
    }
    const std::size_t open_after_front = open_after(front_text, open);
    bool goes_on = false;
    if (front_line.ends_sentence || ends_with_closing_mark(front_text)) {
      // Its sentence goes on all the same: a bracket still open, a particle after a closing
      // bracket, or a proviso after a full line that a line end, not the writer, ended with 。.
      goes_on = open_after_front > 0 || goes_on_after_bracket(front_text, back_text) ||
                (previous_width > 0 && 20 * width >= 19 * previous_width && second_sentence(back_text));
      if (!goes_on) continue;  // what _front_ok would refuse, decided without its patterns
    }
    if (!_back_ok(back_text, structure[back]).first) continue;
    if (!_front_ok(front_text, front_line, goes_on).first) continue;
    if (!_front_structure_ok(document, i).first || !_back_structure_ok(document, back).first) continue;
    if (in_item && left_of_item(records[i], records[back])) continue;
    if (previous_width == 0 && front_line.marker != core::MarkerFamily::NONE && item_heading(front_text, back_text)) {
      continue;
    }
    plan[i] = back;
    open = open_after_front;
    previous_width = width > 0 ? width : printed_width(front_text);
    line = back;
  }
  return plan;
}

std::vector<core::FormattingCandidate> BreakAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                      const StyleOptions& /*style_options*/) const {
  std::vector<core::FormattingCandidate> out;
  const std::vector<std::size_t> plan = _join_plan(records);
  const core::SharedText reason("この改行で後段落と結合（安全条件 OK）");
  const core::SharedText across_reason("ページ末の空段落をはさんだ改行で後段落と結合（空段落も削除）");
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const std::size_t back = plan[i];
    if (back == 0) continue;
    const core::SharedText joined(_join(records[i].text.view(), records[back].text.view()));
    core::FormattingCandidate c("break:" + std::to_string(i), CANDIDATE_TYPE, static_cast<int>(i), -1, records[i].text,
                                joined);
    c.reason = back == i + 1 ? reason : across_reason;
    c.data = core::BreakData{back, joined, records[back].text};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
