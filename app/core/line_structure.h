#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The structural reading of one paragraph: what a reader of a contract or a statute takes
// it for (an article heading, a chapter, a numbered clause or item, a date …), read on the
// text as PDF extraction leaves it. Every rule that asks "is this a heading / an item / a
// date" asks here, so that pasted and typed text get the same answers.
namespace pactline::core {

// The text as structure reads it: trimmed, and without the blanks that PDF extraction puts
// inside 第…条 (章 節 款 編 項 号), around Western digits of a date or a count (「令和 7 年」,
// 「6 週間」) and inside 附 則. The blank after a leading number (「２ 甲は」) stays: it is what
// makes that number a clause number.
class StructuralView {
 public:
  explicit StructuralView(std::string_view text, std::size_t limit = UNBOUNDED);
  static constexpr std::size_t UNBOUNDED = static_cast<std::size_t>(-1) / 4;
  // What a line's structure needs: its first characters. A view of a long paragraph is cut
  // there, so that reading the structure of a document costs no walk over all its text.
  static constexpr std::size_t HEAD = 64;

  std::string_view text() const { return view_; }
  // The byte of the source text where byte `at` of the view came from; `at` == size of the
  // view gives the end of the last character the view kept.
  std::size_t source_offset(std::size_t at) const;
  // The end in the source text of the view's first `at` bytes: where a part of the view that
  // ends at `at` ends in the source, blanks dropped after it not included.
  std::size_t source_end(std::size_t at) const;
  // Whether the source text begins with white space (an indented line).
  bool indented() const { return indented_; }
  // Whether the view stops before the end of the text (made with a limit).
  bool truncated() const { return truncated_; }

 private:
  struct Stretch {
    std::uint32_t view;    // where a stretch of kept bytes starts in view_
    std::uint32_t source;  // and in the source
  };
  std::string view_;
  std::vector<Stretch> stretches_;
  std::size_t end_ = 0;  // end in the source of the last byte kept
  bool indented_ = false;
  bool truncated_ = false;
};

enum class LineKind : std::uint8_t {
  EMPTY,          // blank or nothing
  BODY,           // none of the below
  ARTICLE,        // 第N条, 第N条のM, 第N条及び第M条　削除 …, alone or followed by its first clause
  DIVISION,       // 第N編 / 章 / 節 / 款 with its title
  SUPPLEMENTARY,  // 附則, 附　則, with what follows it on the line
  CAPTION,        // （目的）standing alone
  APPENDIX,       // 別紙 / 別表 / 別記 headings
  KI,             // 記
  IJOU,           // 以上
  TITLE,          // the document's title (only the document around a line tells)
  SIGNATURE,      // a line of the signature block (only the document around a line tells)
  DATE,           // a line that is a date (和暦 or 西暦, blanks to fill in included), or a law number
  CLAUSE,         // a numbered 項: ２　…, 2. …, ２．…
  ITEM,           // a 号 or a sub-item: 一　, （１）, (1), ①, 1), ア　, イ　, （ア）, ａ．…
};

// How an item is numbered: what a list of siblings shares.
enum class MarkerFamily : std::uint8_t {
  NONE,
  ARABIC,         // ２　 2. ２． 1)  (as a 項 number or an item)
  ARABIC_PAREN,   // (1) （１）
  CIRCLED,        // ① …
  KANJI,          // 一　 二　
  IROHA,          // イ　 ロ　 ハ　
  KATAKANA,       // ア　 ア． ア)
  KATAKANA_PAREN, // (ア) （ア）
  LATIN,          // ａ． a. a)
  LATIN_PAREN,    // (a) （ａ）
  HIRAGANA_PAREN, // (あ) （あ）
};

struct LineStructure {
  LineKind kind = LineKind::EMPTY;
  MarkerFamily marker = MarkerFamily::NONE;
  // DIVISION: 0 編, 1 章, 2 節, 3 款.
  std::uint8_t level = 0;
  // ARTICLE: the heading is followed by body text in the same paragraph (「第一条　この法律は、…」).
  bool inline_body = false;
  // ARTICLE: 「第N条　削除」 and the like.
  bool deleted = false;
  // ARTICLE, ITEM, CLAUSE: the number as read (0 when it does not read, as for イロハ).
  long number = 0;
  // ARTICLE: branch numbers of 第N条のM.
  std::vector<long> branch;
  // Byte offsets in the source text. ARTICLE: `head_begin` is 第, `number_end` the end of 条
  // and of the branch numbers, `title_end` the end of the bracketed title after it, else of
  // the heading words when the line is the heading alone, else `number_end`. DIVISION and
  // SUPPLEMENTARY: the same for their number and whole line. ITEM / CLAUSE: `number_end` is
  // the end of the marker (its stop or bracket included, blanks after it not).
  std::size_t head_begin = 0;
  std::size_t number_end = 0;
  std::size_t title_end = 0;
  // The marker is followed by a blank (「２　」「一　」), not by the text directly.
  bool marker_blank = false;
  // The view ends a sentence (。 or a closing bracket after it) — what a wrapped line does not.
  bool ends_sentence = false;
  // The source text starts with white space.
  bool indented = false;
};

// The reading of one paragraph on its own; the title and the signature block need the
// document around it (see DocumentStructure).
LineStructure read_line(std::string_view text);
// The same on a view made beforehand (of the whole text: a bounded view has no end to read).
LineStructure read_line(const StructuralView& view);

}  // namespace pactline::core
