#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/structural_view.h"

// The structural reading of one paragraph: what a reader of a contract or a statute takes
// it for (an article heading, a chapter, a numbered clause or item, a date …), read on the
// text as PDF extraction leaves it. Every rule that asks "is this a heading / an item / a
// date" asks here, so that pasted and typed text get the same answers.
namespace pactline::core {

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

// One more article a heading of several names: 「第3条及び第4条」, 「第3条から第5条まで」.
struct FurtherArticle {
  long number = 0;
  std::vector<long> branch;
  bool through = false;  // every article from the one named before up to this one (から…まで)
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
  // ARTICLE: the articles after the first that a heading of several names, in order.
  std::vector<FurtherArticle> further;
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
