/*
 * Reads one line of a contract or statute and decides what structure it is: an article heading, a
 * division, a caption, a date, a numbered item or plain body. Both read_line overloads end in
 * read_view, which tries one reader after another on the normalised view, and the first that
 * accepts settles the kind. The readers work in view offsets through a small copyable cursor, and
 * read_view maps the results back to offsets in the source text. The order of the tests matters,
 * because some lines would satisfy more than one reader. A reader may have written to the result
 * before it refuses, so read_view resets the record or hands out a copy.
 */
#include "app/core/line_structure.h"

#include <array>
#include <optional>

#include "app/core/numeral.h"
#include "app/core/structure_chars.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {
namespace {

using namespace structure_chars;

// A cursor over the view, by code points.
struct Cursor {
  std::string_view s;
  // A byte offset, moved by whole code points. Copying the cursor is how the readers look ahead:
  // they try on the copy and assign it back only when the attempt succeeds.
  std::size_t pos = 0;
  char32_t peek() const {
    // The 0 at the end matches no bracket, blank or numeral, so callers can compare the result
    // without testing for the end first.
    if (pos >= s.size()) return 0;
    std::size_t p = pos;
    return text::decode_next(s, p);
  }
  char32_t take() { return pos < s.size() ? text::decode_next(s, pos) : 0; }
  bool at_end() const { return pos >= s.size(); }
  bool eat(std::string_view literal) {
    // At the end of the view substr yields an empty string, so a literal is refused there and pos
    // stays where it was.
    if (s.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    return true;
  }
  // The numeral starting here (digits, full-width digits or kanji), possibly empty.
  std::string_view numeral() {
    const std::size_t begin = pos;
    while (!at_end() && is_numeral(peek())) take();
    // An empty result means no numeral stands here. Callers test for that before they convert it.
    return s.substr(begin, pos - begin);
  }
  void skip_blanks() {
    while (!at_end() && text::is_space(peek())) take();
  }
};

// After 条 / 章: 「の2」「の2の3」.
std::vector<long> read_branches(Cursor& c) {
  std::vector<long> out;
  while (true) {
    // The の is consumed only together with a numeral after it. 「第3条の2の3」 gives 2 and 3, while in
    // 「第3条の規定」 the cursor stays before の and the caller sees it.
    Cursor probe = c;
    if (!probe.eat("の")) break;
    const std::string_view n = probe.numeral();
    if (n.empty()) break;
    out.push_back(read_numeral(n).value_or(0));
    c = probe;
  }
  return out;
}

// The end of a bracketed title that opens at `c` (blanks before it allowed), or nothing.
std::optional<std::size_t> bracket_end(Cursor c) {
  // The cursor came in by value, so skipping blanks here does not move the caller's position,
  // which still marks the end of the number.
  c.skip_blanks();
  const char32_t open = c.peek();
  if (!is_opening_bracket(open)) return std::nullopt;
  c.take();
  // The closing bracket must be the partner of the one that opened. The first such partner ends
  // the title, and the offset returned lies just after it.
  const char32_t close = closing_of(open);
  while (!c.at_end()) {
    if (c.take() == close) return c.pos;
  }
  return std::nullopt;
}

bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool has_sentence_marks(std::string_view s) {
  return s.find("、") != std::string_view::npos || s.find("。") != std::string_view::npos ||
         s.find("，") != std::string_view::npos || s.find("．") != std::string_view::npos;
}

bool ends_sentence(std::string_view v) {
  const std::string_view t = text::trim_right(v);
  if (t.empty()) return false;
  char32_t last = text::last_char(t);
  if (last == U'。' || last == U'．') return true;
  // 「…をいう。）」「…とする。」」: a sentence closed inside brackets.
  if (last == U'）' || last == U')' || last == U'」' || last == U'』') {
    // A closing bracket in ASCII takes one byte in UTF-8, the full-width and corner ones three.
    // The wrong length would cut into a character before the stop is looked for.
    std::string_view rest = t.substr(0, t.size() - (last < 0x80 ? 1 : 3));
    rest = text::trim_right(rest);
    if (rest.empty()) return false;
    const char32_t before = text::last_char(rest);
    return before == U'。' || before == U'．';
  }
  return false;
}

// 第N条 and its forms, on the view. Offsets are the view's.
bool read_article(std::string_view v, LineStructure& out, std::size_t& number_end, std::size_t& title_end) {
  Cursor c{v};
  if (!c.eat("第")) return false;
  const std::string_view n = c.numeral();
  if (n.empty() || !c.eat("条")) return false;
  // From here on the result is written while later checks can still refuse the line, so the caller
  // has to reset it after a false.
  out.number = read_numeral(n).value_or(0);
  out.branch = read_branches(c);
  // 「第3条及び第4条」「第3条から第5条まで」 in a deleted-articles line.
  {
    Cursor probe = c;
    std::vector<FurtherArticle> further;
    while (true) {
      // Each round works on its own copy and is taken over only when separator, 第, numeral and 条
      // were all there. 「第3条から第5条まで」 adds one entry with number 5 and through set; a half-read
      // continuation leaves probe after the last complete article.
      Cursor step = probe;
      FurtherArticle next;
      if (step.eat("から")) next.through = true;
      else if (!(step.eat("及び") || step.eat("、") || step.eat("・"))) break;
      if (!step.eat("第")) break;
      const std::string_view m = step.numeral();
      if (m.empty() || !step.eat("条")) break;
      next.number = read_numeral(m).value_or(0);
      next.branch = read_branches(step);
      step.eat("まで");
      probe = step;
      further.push_back(std::move(next));
    }
    if (!further.empty()) {
      // Only a heading of several articles: 「第3条及び第4条　削除」, or the numbers alone.
      Cursor rest = probe;
      rest.skip_blanks();
      // Other text after a list of articles makes it a citation: 「第3条及び第4条の規定は」 leaves 「の規定は」 and
      // is refused.
      if (!rest.at_end() && rest.s.substr(rest.pos) != "削除") return false;
      c = probe;
      out.further = std::move(further);
    }
  }
  number_end = c.pos;
  const char32_t next = c.peek();
  // Text that runs straight on from the number is a sentence about the article, as in 「第3条の規定により」,
  // where の follows 条.
  if (!(c.at_end() || text::is_space(next) || is_opening_bracket(next))) return false;
  // 「第22条 第1項に定める」: a citation that extraction's blanks cut up is no heading.
  {
    Cursor probe = c;
    probe.skip_blanks();
    if (probe.eat("第") && !probe.numeral().empty() && (probe.eat("項") || probe.eat("号"))) return false;
  }
  const auto bracket = bracket_end(c);
  if (bracket) {
    // 「第19条（前号に掲げる規定を除く。）の規定、…」: a bracketed phrase of a citation.
    if (has(v.substr(number_end, *bracket - number_end), "。")) return false;
    Cursor after{v, *bracket};
    // A の right after the bracket ties it to the sentence that follows, so the line cites the
    // article and does not open it.
    if (after.peek() == U'の') return false;
  }
  std::size_t after_title = bracket.value_or(number_end);
  Cursor rest_cursor{v, after_title};
  rest_cursor.skip_blanks();
  const std::string_view rest = v.substr(rest_cursor.pos);
  out.deleted = rest == "削除";
  if (rest.empty() || out.deleted) {
    title_end = v.size();
  } else if (bracket) {
    // 「第１条（目的）本契約は…」: the number and its title, then the first clause.
    out.inline_body = true;
    title_end = *bracket;
  } else if (has_sentence_marks(rest) || text::more_than_lead_bytes(rest, 30)) {
    // 「第一条　この法律は、…」: the number alone is the heading.
    out.inline_body = true;
    // With title_end equal to number_end and inline_body set, article_label knows the heading
    // carries no title of its own and looks for a caption on the line before.
    title_end = number_end;
  } else {
    // 「第3条　業務遂行」: the number and a title without brackets.
    title_end = v.size();
  }
  return true;
}

bool read_division(std::string_view v, LineStructure& out, std::size_t& number_end) {
  Cursor c{v};
  if (!c.eat("第")) return false;
  const std::string_view n = c.numeral();
  if (n.empty()) return false;
  // Levels run from the widest division to the narrowest: 編 0, 章 1, 節 2, 款 3.
  std::uint8_t level = 0;
  if (c.eat("編")) level = 0;
  else if (c.eat("章")) level = 1;
  else if (c.eat("節")) level = 2;
  else if (c.eat("款")) level = 3;
  else return false;
  read_branches(c);
  const char32_t next = c.peek();
  if (!(c.at_end() || text::is_space(next) || is_opening_bracket(next))) return false;
  Cursor rest = c;
  rest.skip_blanks();
  // A division title is short and no sentence: 「第2章　差止請求、損害賠償等」.
  if (has(v.substr(rest.pos), "。") || text::more_than_lead_bytes(v.substr(rest.pos), 40)) return false;
  // The result is written only after every check has passed, so a refused line keeps the clean
  // BODY record the caller prepared.
  out.level = level;
  out.number = read_numeral(n).value_or(0);
  number_end = c.pos;
  return true;
}

bool read_supplementary(std::string_view v) {
  Cursor c{v};
  if (!c.eat("附則")) return false;
  if (c.at_end()) return true;
  const char32_t next = c.peek();
  if (!(text::is_space(next) || next == U'（' || next == U'(' || next == U'抄')) return false;
  // 「附則　（平成二四年八月一〇日法律第五六号）　抄」, not 「附則第3条の規定は、…」.
  return !has(v.substr(c.pos), "。") && !has(v.substr(c.pos), "、");
}

bool read_caption(std::string_view v) {
  const char32_t open = text::first_char(v);
  if (open != U'（' && open != U'(') return false;
  const char32_t close = closing_of(open);
  if (text::last_char(v) != close || text::more_than_lead_bytes(v, 60)) return false;
  // One bracket pair around the whole line, no sentence inside it.
  Cursor c{v};
  c.take();
  // Counting depth tells one outer pair from several. In 「（１）本契約（覚書を含む）」 the depth falls to 0
  // after １ with text still to come, so the line is no caption and can go on to read_marker.
  int depth = 1;
  while (!c.at_end()) {
    const char32_t ch = c.take();
    if (ch == open) ++depth;
    else if (ch == close && --depth == 0) return c.at_end() && !has(v, "。");
  }
  return false;
}

bool read_appendix(std::string_view v) {
  Cursor c{v};
  if (!(c.eat("別紙") || c.eat("別表") || c.eat("別記") || c.eat("別添"))) return false;
  // Both 第 and the numeral are optional, so 「別紙」, 「別紙1」 and 「別表第1」 all pass.
  c.eat("第");
  c.numeral();
  if (!(c.at_end() || text::is_space(c.peek()) || is_opening_bracket(c.peek()))) return false;
  return !text::more_than_lead_bytes(v, 40) && !has(v, "。");
}

// A date written in figures or kanji, or with blanks to fill in: 「令和7年4月1日」「２０２５年４月１日」
// 「20＿＿年＿＿月＿＿日」「令和　年　月　日」.
bool read_date_at(Cursor& c) {
  // Reads one field of the date up to its unit and moves the cursor only if the unit is there.
  // Blanks and underscores count as a field, which lets forms still to be filled in through.
  const auto part = [&](std::string_view unit) {
    Cursor probe = c;
    bool any = false;
    while (!probe.at_end()) {
      const char32_t ch = probe.peek();
      if (is_numeral(ch) || ch == U'＿' || ch == U'_' || ch == U'元' || ch == U'〇' || text::is_space(ch)) {
        any = any || !text::is_space(ch);
        probe.take();
        continue;
      }
      break;
    }
    if (!probe.eat(unit)) return false;
    (void)any;
    c = probe;
    return true;
  };
  Cursor start = c;
  if (!(c.eat("令和") || c.eat("平成") || c.eat("昭和") || c.eat("大正") || c.eat("明治"))) {
    // A Western year needs its digits (or a blank to fill in after 20).
    Cursor probe = c;
    // The digits are read on a copy, so that the year field below can read them again together
    // with 年.
    const std::string_view n = probe.numeral();
    if (n.empty() && !(probe.eat("20") || probe.eat("２０"))) return false;
    if (n.size() < 4 && !(n == "20" || n == "２０")) {
      if (text::length(n) != 4) return false;
    }
  }
  if (!part("年")) {
    // 2025/4/1, 2025-04-01
    c = start;
    // The year must have four digits and a numeral must follow both separators: 2025/4/1 passes,
    // 2025/4 does not.
    const std::string_view y = c.numeral();
    if (text::length(y) != 4) return false;
    if (!(c.eat("/") || c.eat("-") || c.eat("／"))) return false;
    if (c.numeral().empty()) return false;
    if (!(c.eat("/") || c.eat("-") || c.eat("／"))) return false;
    return !c.numeral().empty();
  }
  if (!part("月")) return true;  // 「令和7年」 alone still reads as a date part
  // Once a month has been read, the day is required too.
  return part("日");
}

bool read_date(std::string_view v) {
  // 「（平成三年法律第九十号）」: the law number under a statute's title.
  {
    // The whole line must match this pattern. It is tested before captions are, since a law number
    // in brackets would also pass as a caption.
    Cursor c{v};
    if (c.eat("（") || c.eat("(")) {
      Cursor d = c;
      if ((d.eat("令和") || d.eat("平成") || d.eat("昭和") || d.eat("大正") || d.eat("明治")) &&
          (d.eat("元") || !d.numeral().empty()) && d.eat("年") && d.eat("法律第") && !d.numeral().empty() &&
          d.eat("号") && (d.eat("）") || d.eat(")")) && d.at_end()) {
        return true;
      }
    }
  }
  if (text::more_than_lead_bytes(v, 40) || has(v, "。")) return false;
  // An optional label before the date: 「締結日　…」「作成日：…」.
  Cursor c{v};
  {
    Cursor probe = c;
    int chars = 0;
    while (!probe.at_end() && chars < 8) {
      const char32_t ch = probe.peek();
      if (text::is_space(ch) || ch == U'：' || ch == U':' || is_numeral(ch)) break;
      probe.take();
      ++chars;
    }
    if (chars > 0 && !probe.at_end() && (text::is_space(probe.peek()) || probe.peek() == U'：' || probe.peek() == U':')) {
      while (!probe.at_end() && (text::is_space(probe.peek()) || probe.peek() == U'：' || probe.peek() == U':')) {
        probe.take();
      }
      Cursor dated = probe;
      if (read_date_at(dated)) c = dated;
    }
  }
  if (c.pos == 0 && !read_date_at(c)) return false;
  // What may follow the date on a date line: 「制定」「施行」「現在」, 「付」, nothing.
  c.skip_blanks();
  // The rest must equal a tail exactly: 「令和7年4月1日付」 is a date line, while 「令和7年4月1日に締結した」 is left
  // to the later readers.
  const std::string_view rest = v.substr(c.pos);
  if (rest.empty()) return true;
  static constexpr std::array<std::string_view, 8> TAILS = {"制定", "施行", "改正", "締結", "作成", "現在", "付", "改定"};
  for (std::string_view tail : TAILS) {
    if (rest == tail) return true;
  }
  return false;
}

char32_t to_halfwidth_latin(char32_t c) { return (c >= U'ａ' && c <= U'ｚ') ? c - U'ａ' + U'a' : c; }

bool is_stop(char32_t c) { return c == U'.' || c == U'．' || c == U'、'; }
bool is_close_paren(char32_t c) { return c == U')' || c == U'）'; }

constexpr std::u32string_view IROHA_ONLY = U"ロハニホヘトチリヌルヲワヨタレツネナラムヰノクヤマフヱヒモセス";
// The order matters, since the position in this string becomes the number of a katakana marker.
constexpr std::u32string_view GOJUON = U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";

// Item and clause markers at the start of the view.
bool read_marker(std::string_view v, LineStructure& out, std::size_t& marker_end) {
  Cursor c{v};
  const char32_t first = c.peek();
  const auto finish = [&](LineKind kind, MarkerFamily family, long number) {
    // The result is filled in even when the return value is false because nothing follows the
    // marker. The caller therefore passes a copy.
    marker_end = c.pos;
    out.kind = kind;
    out.marker = family;
    out.number = number;
    out.marker_blank = !c.at_end() && text::is_space(c.peek());
    // A marker alone on a line is no item: 「１」 on its own is a page number.
    return !text::is_blank(v.substr(c.pos));
  };
  // （１）(1) （ア）(a)
  if (first == U'（' || first == U'(') {
    c.take();
    const char32_t inner = c.peek();
    if (is_arabic(inner)) {
      const std::string_view n = c.numeral();
      if (!is_close_paren(c.take())) return false;
      return finish(LineKind::ITEM, MarkerFamily::ARABIC_PAREN, read_numeral(n).value_or(0));
    }
    if (is_kanji_numeral(inner)) {
      const std::string_view n = c.numeral();
      if (!is_close_paren(c.take())) return false;
      return finish(LineKind::ITEM, MarkerFamily::KANJI, read_numeral(n).value_or(0));
    }
    c.take();
    if (!is_close_paren(c.take())) return false;
    // The bracketed kana carry no number, so 0 is stored. The family correction in
    // DocumentStructure looks only at kana without brackets.
    if (GOJUON.find(inner) != std::u32string_view::npos) return finish(LineKind::ITEM, MarkerFamily::KATAKANA_PAREN, 0);
    if (inner >= U'ぁ' && inner <= U'ん') return finish(LineKind::ITEM, MarkerFamily::HIRAGANA_PAREN, 0);
    const char32_t latin = to_halfwidth_latin(inner);
    if (latin >= U'a' && latin <= U'z') return finish(LineKind::ITEM, MarkerFamily::LATIN_PAREN, latin - U'a' + 1);
    return false;
  }
  // ① … ⑳
  if (first >= U'①' && first <= U'⑳') {
    c.take();
    // The circled numbers are consecutive code points, so the distance from ① gives the value: ③
    // is 2 + 1 = 3.
    return finish(LineKind::ITEM, MarkerFamily::CIRCLED, static_cast<long>(first - U'①') + 1);
  }
  // ２　 2. ２． 1)
  if (is_arabic(first)) {
    const std::string_view n = c.numeral();
    // A longer run of digits, such as the year 2025 at the start of a line, is no marker.
    if (text::more_than_lead_bytes(n, 3)) return false;
    const long number = read_numeral(n).value_or(0);
    const char32_t after = c.peek();
    if (is_close_paren(after)) {
      c.take();
      // The closing bracket makes the difference: 「1)」 is an item, while 「2.」 and 「2」 before a
      // blank number a clause.
      return finish(LineKind::ITEM, MarkerFamily::ARABIC, number);
    }
    if (after == U'.' || after == U'．') {
      c.take();
      // 「1.5倍」 is a number, not a marker.
      if (is_arabic(c.peek())) return false;
      return finish(LineKind::CLAUSE, MarkerFamily::ARABIC, number);
    }
    if (text::is_space(after)) return finish(LineKind::CLAUSE, MarkerFamily::ARABIC, number);
    return false;
  }
  // 一　 二十一　 (the 号 of statutes); 「一の」「一部」 are words.
  if (is_kanji_numeral(first)) {
    const std::string_view n = c.numeral();
    const char32_t after = c.peek();
    if (!(text::is_space(after) || is_stop(after))) return false;
    if (is_stop(after)) c.take();
    const auto number = read_numeral(n);
    // A run of kanji that has no value as a number is refused here, not stored as 0.
    if (!number) return false;
    // 「八十九　条の規定に」: the rest of a citation broken after 「第」, not the 号 八十九
    // (「一　条例の」 is one).
    {
      Cursor rest = c;
      rest.skip_blanks();
      const char32_t unit = rest.take();
      // The character after the unit decides: の lies outside the kanji range and makes it a
      // citation, 例 lies inside and makes it a word. At the end of the line peek gives 0, which
      // also counts as a citation.
      const char32_t after = rest.peek();
      if ((unit == U'条' || unit == U'項' || unit == U'号') && !(after >= 0x4E00 && after <= 0x9FFF)) return false;
    }
    return finish(LineKind::ITEM, MarkerFamily::KANJI, *number);
  }
  // ア　 イ　 ロ　 ア． ア)
  if (GOJUON.find(first) != std::u32string_view::npos) {
    c.take();
    const char32_t after = c.peek();
    if (is_stop(after) || is_close_paren(after)) {
      c.take();
    } else if (!text::is_space(after)) {
      return false;
    }
    // The family is provisional, since one line cannot tell whether イ follows ア or opens an iroha
    // list. DocumentStructure settles it from the items before.
    const MarkerFamily family =
        (first == U'イ' || IROHA_ONLY.find(first) != std::u32string_view::npos) && first != U'ア' ? MarkerFamily::IROHA
                                                                                                  : MarkerFamily::KATAKANA;
    // The gojūon position is used for both families. DocumentStructure relies on ア being 1 and イ
    // being 2 to see which kind of list begins.
    const std::size_t at = GOJUON.find(first);
    return finish(LineKind::ITEM, family, static_cast<long>(at) + 1);
  }
  // ａ． a. a)
  {
    const char32_t latin = to_halfwidth_latin(first);
    if (latin >= U'a' && latin <= U'z') {
      c.take();
      const char32_t after = c.peek();
      if (!(after == U'.' || after == U'．' || is_close_paren(after))) return false;
      c.take();
      // Only an ASCII letter followed directly by another ASCII character is refused. 「a. 目的」 and
      // 「a.目的」 remain items.
      if (!c.at_end() && !text::is_space(c.peek()) && first < 0x80 && (c.peek() < 0x80)) return false;  // 「e.g.」
      return finish(LineKind::ITEM, MarkerFamily::LATIN, latin - U'a' + 1);
    }
  }
  return false;
}

}  // namespace

namespace {
LineStructure read_view(const StructuralView& view, std::string_view text);
}  // namespace

// The view covers only the head of the line, so the full text goes along for the test of how the
// line ends.
LineStructure read_line(std::string_view text) { return read_view(StructuralView(text, StructuralView::HEAD), text); }

LineStructure read_line(const StructuralView& view) { return read_view(view, view.text()); }

namespace {

// `text` is what the end of the line is read on: the source, as a bounded view has no end.
LineStructure read_view(const StructuralView& view, std::string_view text) {
  LineStructure out;
  const std::string_view v = view.text();
  out.indented = view.indented();
  // A line with nothing in the view keeps the default kind and offsets; only its indentation is
  // recorded.
  if (v.empty()) return out;
  out.kind = LineKind::BODY;
  out.ends_sentence = ends_sentence(text);
  std::size_t number_end = 0;
  std::size_t title_end = 0;
  // Turns view offsets into source offsets. Callers cut the original text with these, and the view
  // can differ from it, for example in blanks inside 「第 1 条」.
  const auto place = [&](std::size_t number_end_v, std::size_t title_end_v) {
    out.head_begin = view.source_offset(0);
    out.number_end = view.source_end(number_end_v);
    out.title_end = view.source_end(title_end_v);
  };
  const char32_t first = text::first_char(v);
  if (first == U'第') {
    if (read_article(v, out, number_end, title_end)) {
      out.kind = LineKind::ARTICLE;
      place(number_end, title_end);
      return out;
    }
    // read_article may have left a number, branches or further articles behind. Without this reset
    // a body line that cites an article would carry them.
    out = LineStructure{};
    out.kind = LineKind::BODY;
    out.indented = view.indented();
    out.ends_sentence = ends_sentence(text);
    if (read_division(v, out, number_end)) {
      out.kind = LineKind::DIVISION;
      place(number_end, v.size());
    }
    // A line that opens with 第 ends here whatever was found, and is never tried as a date, caption
    // or item.
    return out;
  }
  if (first == U'附') {
    // The reader refuses a line with sentence marks anywhere after 附則, which a view cut short
    // could not show.
    if (!view.truncated() && read_supplementary(v)) {
      out.kind = LineKind::SUPPLEMENTARY;
      place(v.size(), v.size());
    }
    return out;
  }
  if (v == "記") {
    out.kind = LineKind::KI;
    return out;
  }
  if (v == "以上") {
    out.kind = LineKind::IJOU;
    return out;
  }
  if (read_date(v)) {
    out.kind = LineKind::DATE;
    return out;
  }
  if (read_caption(v)) {
    out.kind = LineKind::CAPTION;
    return out;
  }
  if (first == U'別' && read_appendix(v)) {
    out.kind = LineKind::APPENDIX;
    return out;
  }
  std::size_t marker_end = 0;
  // read_marker works on a copy, so a refused marker such as a lone page number leaves the BODY
  // record untouched.
  LineStructure marked = out;
  if (read_marker(v, marked, marker_end)) {
    out = marked;
    out.head_begin = view.source_offset(0);
    out.number_end = view.source_end(marker_end);
    // An item or clause has no title, so the head ends with its marker and the text after it is
    // body.
    out.title_end = out.number_end;
  }
  return out;
}

}  // namespace

}  // namespace pactline::core
