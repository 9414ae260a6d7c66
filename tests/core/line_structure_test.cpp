/*
 * Checks how single lines of a contract or statute are classified, and how a whole document is
 * read from its lines. StructuralView drops blanks inside numbers and maps positions back to the
 * source, read_line gives a line its kind, number and heading extent, and DocumentStructure adds
 * what depends on neighbouring lines, such as the title, the signature block and the article a
 * line belongs to. Lines that merely cite an article are the main trap, so many rows pair a
 * heading with a similar sentence.
 */
#include "app/core/line_structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/document_structure.h"

namespace pactline::core {
namespace {

TEST(StructuralView, drops_the_blanks_extraction_puts_inside_numbers) {
  struct Row {
    const char* text;
    const char* view;
  };
  // Blanks go where they split a number from its counter or one digit from the next, and at the
  // start of the line. A blank that separates parts stays: after the branch in 第605条の3, before a
  // title or body, and before the 6 of 6週間.
  const Row rows[] = {
      {"第 1 条（目的）", "第1条（目的）"},
      {"第\u3000１\u3000条", "第１条"},
      {"　第 605 条の 3 賃貸人", "第605条の3 賃貸人"},
      {"第 6 6 8 条", "第668条"},
      {"令和 7 年 4 月 1 日", "令和7年4月1日"},
      {"解雇の 6 週間前までに", "解雇の 6週間前までに"},
      {"附 則", "附則"},
      {"附則第 7 条第 2 項、第 8 条", "附則第7条第2項、第8条"},
      // A leading number followed by a blank is a clause number and keeps its blank.
      {"２ 日本国内において", "２ 日本国内において"},
      {"２ 甲は、乙に対し", "２ 甲は、乙に対し"},
      // A continuation line that begins with the end of a citation.
      {"7 条及び第 8 条の規定", "7条及び第8条の規定"},
      {"10 日以内に", "10日以内に"},
      {"第一条 この法律は、", "第一条 この法律は、"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(StructuralView(row.text).text(), row.view);
  }
}

TEST(StructuralView, maps_back_to_the_source_bytes) {
  // Two blanks lead the line and two more sit around 12, so view and source positions drift apart
  // by two bytes, then by four.
  const std::string text = "  第 12 条（目的）";
  const StructuralView view(text);
  // The offsets below are computed from this exact view, so a different one must stop the test.
  ASSERT_EQ(view.text(), "第12条（目的）");
  EXPECT_EQ(view.source_offset(0), 2u);
  // The end of 条 in the view is the end of 条 in the source, past the dropped blanks.
  const std::size_t jo_end = std::string("第12条").size();
  // Uses the end mapping for an exclusive end: it stops right after the last kept character, so
  // the cut takes in the dropped blanks before it and none after it.
  EXPECT_EQ(text.substr(0, view.source_end(jo_end)), "  第 12 条");
  EXPECT_EQ(view.source_end(view.text().size()), text.size());
}

TEST(ReadLine, reads_headings_divisions_and_stand_alone_lines) {
  struct Row {
    const char* text;
    LineKind kind;
    // Rows without these two fields expect no inline body and skip the heading check.
    bool inline_body = false;
    const char* head = nullptr;  // the source text up to title_end, from head_begin
  };
  // What follows the number decides. 第5条の規定により goes on as a sentence and is body, while a title,
  // 削除 or the end of the line makes a heading. With inline body the heading part stops before the
  // sentence, so 第一条 この法律は、 yields just 第一条. Dates work alike: a date followed by 制定 is a date
  // line, one followed by から施行する。 is body.
  const Row rows[] = {
      {"第1条（目的）", LineKind::ARTICLE, false, "第1条（目的）"},
      {"第 1 条 使用許諾", LineKind::ARTICLE, false, "第 1 条 使用許諾"},
      {"第３条（委託料）甲は、乙に対し、委託料を支払う。", LineKind::ARTICLE, true, "第３条（委託料）"},
      {"第一条 この法律は、労働者及び使用者の", LineKind::ARTICLE, true, "第一条"},
      {"第十条の二　削除", LineKind::ARTICLE, false, "第十条の二　削除"},
      {"第 5 条及び第 6 条 削除", LineKind::ARTICLE, false, "第 5 条及び第 6 条 削除"},
      {"第638条から第640条まで", LineKind::ARTICLE, false, "第638条から第640条まで"},
      {"第5条の規定により", LineKind::BODY},
      {"第 22 条 第 1 項に定める", LineKind::BODY},
      {"第 19 条（前号に掲げる規定を除く。）の規定、附則", LineKind::BODY},
      {"第3条及び第4条の規定は、", LineKind::BODY},
      {"第 2 章 労働契約の成立及び変更", LineKind::DIVISION},
      {"第二章　差止請求、損害賠償等", LineKind::DIVISION},
      {"第2章の規定は", LineKind::BODY},
      {"附　則", LineKind::SUPPLEMENTARY},
      {"附則（令和7年5月23日法律第41号）", LineKind::SUPPLEMENTARY},
      {"附則第3条の規定は、", LineKind::BODY},
      {"（目的）", LineKind::CAPTION},
      {"（平成三年法律第九十号）", LineKind::DATE},
      {"令和 7 年 4 月 1 日", LineKind::DATE},
      {"令和2年9月13日　制定", LineKind::DATE},
      {"締結日　20＿＿年＿＿月＿＿日", LineKind::DATE},
      {"2025年4月1日", LineKind::DATE},
      {"令和 2 年 4 月 1 日から施行する。", LineKind::BODY},
      {"別紙", LineKind::APPENDIX},
      {"別表第一（第二条関係）", LineKind::APPENDIX},
      {"記", LineKind::KI},
      {"以上", LineKind::IJOU},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string text = row.text;
    const LineStructure line = read_line(text);
    EXPECT_EQ(line.kind, row.kind);
    EXPECT_EQ(line.inline_body, row.inline_body);
    // The extent is measured in the source text, blanks included, so 第 1 条 使用許諾 comes back with
    // its blanks.
    if (row.head) {
      EXPECT_EQ(text.substr(line.head_begin, line.title_end - line.head_begin), row.head);
    }
  }
}

TEST(ReadLine, names_every_article_of_a_heading_of_several) {
  struct Row {
    const char* text;
    long number;
    std::vector<FurtherArticle> further;
  };
  // The last field of a further article marks the end of a range: 第638条から第640条まで gives 638 and
  // then 640 with the mark, and 639 is not listed. Its second field holds branch numbers, so 第3条の4
  // is 3 with branch 4. The first article's own branch does not appear among the further ones.
  const Row rows[] = {
      {"第十条の二　削除", 10, {}},
      {"第五百三十四条及び第五百三十五条　削除", 534, {{535, {}, false}}},
      {"第 638 条から第 640 条まで 削除", 638, {{640, {}, true}}},
      {"第3条、第4条の2及び第5条　削除", 3, {{4, {2}, false}, {5, {}, false}}},
      {"第3条の2から第3条の4まで", 3, {{3, {4}, true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const LineStructure line = read_line(row.text);
    ASSERT_EQ(line.kind, LineKind::ARTICLE);
    EXPECT_EQ(line.number, row.number);
    // The loop indexes both lists with one counter, so their sizes must agree first.
    ASSERT_EQ(line.further.size(), row.further.size());
    for (std::size_t i = 0; i < row.further.size(); ++i) {
      EXPECT_EQ(line.further[i].number, row.further[i].number);
      EXPECT_EQ(line.further[i].branch, row.further[i].branch);
      EXPECT_EQ(line.further[i].through, row.further[i].through);
    }
  }
  // A citation of several articles in a sentence names none.
  EXPECT_TRUE(read_line("第3条及び第4条の規定は、").further.empty());
}

TEST(ReadLine, reads_every_common_item_marker) {
  struct Row {
    const char* text;
    LineKind kind;
    MarkerFamily family;
    long number;
  };
  // A plain number with a point or blank is a clause, one with a bracket an item. Full-width and
  // kanji digits are converted, as in （１０） to 10 and 二十一 to 21. イ is a letter of both kana orders
  // and is read as iroha.
  const Row rows[] = {
      {"1．甲は", LineKind::CLAUSE, MarkerFamily::ARABIC, 1},
      {"１．甲は", LineKind::CLAUSE, MarkerFamily::ARABIC, 1},
      {"2. 本契約において", LineKind::CLAUSE, MarkerFamily::ARABIC, 2},
      {"２　前項の", LineKind::CLAUSE, MarkerFamily::ARABIC, 2},
      {"２ 前項の", LineKind::CLAUSE, MarkerFamily::ARABIC, 2},
      {"1)甲は", LineKind::ITEM, MarkerFamily::ARABIC, 1},
      {"(1)甲は", LineKind::ITEM, MarkerFamily::ARABIC_PAREN, 1},
      {"（１０）第4号から", LineKind::ITEM, MarkerFamily::ARABIC_PAREN, 10},
      {"①個人情報", LineKind::ITEM, MarkerFamily::CIRCLED, 1},
      {"一　この法律", LineKind::ITEM, MarkerFamily::KANJI, 1},
      {"二十一 競争関係にある", LineKind::ITEM, MarkerFamily::KANJI, 21},
      {"一　条例の定めるところにより", LineKind::ITEM, MarkerFamily::KANJI, 1},
      {"ア　公益通報者", LineKind::ITEM, MarkerFamily::KATAKANA, 1},
      {"ロ　当該", LineKind::ITEM, MarkerFamily::IROHA, 0},
      {"(ア)甲は", LineKind::ITEM, MarkerFamily::KATAKANA_PAREN, 0},
      {"（ア）甲は", LineKind::ITEM, MarkerFamily::KATAKANA_PAREN, 0},
      {"（あ）業務の実施方針", LineKind::ITEM, MarkerFamily::HIRAGANA_PAREN, 0},
      {"(い)具体的な実施方法", LineKind::ITEM, MarkerFamily::HIRAGANA_PAREN, 0},
      {"ａ．甲は", LineKind::ITEM, MarkerFamily::LATIN, 1},
      {"イ．甲は", LineKind::ITEM, MarkerFamily::IROHA, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const LineStructure line = read_line(row.text);
    EXPECT_EQ(line.kind, row.kind);
    EXPECT_EQ(line.marker, row.family);
    // For these three families only kind and marker are checked; the zeros in their rows are not
    // expected numbers.
    if (row.family != MarkerFamily::IROHA && row.family != MarkerFamily::KATAKANA_PAREN &&
        row.family != MarkerFamily::HIRAGANA_PAREN) {
      EXPECT_EQ(line.number, row.number);
    }
  }
  // Words and numbers that only look like markers.
  for (const char* body : {"（いずれも税込み）とする。", "一の事業", "一部を", "1.5倍とする", "2026 年度", "アメリカ", "e.g. the", "１",
                           "八十九　条の規定に従い、"}) {
    SCOPED_TRACE(body);
    // Any other kind is accepted, since the point is just that no marker is seen.
    EXPECT_NE(read_line(body).kind, LineKind::ITEM);
    EXPECT_NE(read_line(body).kind, LineKind::CLAUSE);
  }
}

TEST(DocumentStructure, tells_the_title_the_signature_block_and_the_article_of_each_line) {
  // The order matters: the caption stands right before the second article, and the signature block
  // follows the date line, with an empty line between the parties. 大阪支店 has no signature form of
  // its own and is told by its place.
  const std::vector<std::string> texts = {
      "業務委託契約書",
      "株式会社甲（以下「甲」という。）と株式会社乙（以下「乙」という。）は、次のとおり契約する。",
      "第1条（目的）",
      "本契約は、業務の委託について定める。",
      "（定義）",
      "第二条 この契約において、",
      "令和７年４月１日",
      "甲 住所 東京都千代田区丸の内一丁目１番１号",
      "名称 株式会社甲",
      "代表取締役 甲野 一郎 印",
      "",
      "乙　　住所　大阪府大阪市北区梅田二丁目２番２号",
      "大阪支店",
  };
  const DocumentStructure s(texts);
  EXPECT_EQ(s.kind(0), LineKind::TITLE);
  EXPECT_EQ(s.kind(1), LineKind::BODY);
  EXPECT_EQ(s.kind(6), LineKind::DATE);
  for (std::size_t i : {7u, 8u, 9u, 11u, 12u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.kind(i), LineKind::SIGNATURE);
  }
  // The preamble stands before the first article and so belongs to none.
  EXPECT_FALSE(s.article_of(1));
  EXPECT_EQ(s.article_of(3), 2u);
  // Labels fetch texts by index through this function; it returns views, so the texts must outlive
  // their use.
  const auto text_of = [&](std::size_t i) { return std::string_view(texts[i]); };
  EXPECT_EQ(article_label(s, 3, text_of), "第1条（目的）");
  // The heading of 第二条 has no title of its own, so the label takes the one from the caption line
  // above it.
  EXPECT_EQ(article_label(s, 5, text_of), "第二条（定義）");
  // The signature block ends the last article, though no new heading comes between.
  EXPECT_FALSE(s.article_of(8));
}

TEST(LooksSignatureLine, needs_a_signature_form_not_a_word_of_one) {
  // A party name alone, in brackets or before a colon, is enough, as is a label set off by blanks
  // or a colon.
  for (const char* line : {"甲　　住所　東京都", "　　　名称　株式会社甲", "\t代表取締役\t甲野　一郎\t印", "（甲）", "乙：", "住所：東京都"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(looks_signature_line(line));
  }
  // These sentences contain the same words, 甲, 代表取締役 or 印, but run on as prose, so the words alone
  // must not count.
  for (const char* line : {"甲は、乙に対し、代表取締役の選任を通知する。", "株式会社甲（以下「甲」という。）と", "印紙税は甲の負担とする",
                           "甲乙記名押印の上、各１通を保有する。"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(looks_signature_line(line));
  }
}

}  // namespace
}  // namespace pactline::core
