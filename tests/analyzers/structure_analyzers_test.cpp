// Line breaks and empty paragraphs.
#include "app/services/analyzers/break_analyzer.h"
#include "app/services/analyzers/empty_paragraph_analyzer.h"
#include "app/services/analyzers/layout_protection_analyzer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/utils/regex.h"
#include "app/utils/text_search.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using Json = nlohmann::ordered_json;
using testing::doc_of;
using testing::para;

// Checks which neighbouring paragraphs BreakAnalyzer proposes to join into one sentence and which
// empty paragraphs EmptyParagraphAnalyzer proposes to delete. The first tests call the text rules
// directly, row by row; there an empty label means the line is accepted and a filled one names the
// refusal. Later tests build small documents from paragraph XML, run analyze and read the
// candidates, whose ids and data refer to paragraphs by an index that starts at 0. The two
// analyzers meet where a page end split a sentence: one proposes the join, the other the empty
// paragraph inside it, so one test runs both on the same document.
TEST(BreakAnalyzer, front_refusals_in_order_with_their_labels) {
  struct Row {
    const char* text;
    const char* label;
  };
  // Several rules could refuse the same line, and the first one names the label. （平成十九年法律第百二十八号）
  // ends with a closing mark but is reported as a date, and a line of blanks is 空段落 rather than
  // 短すぎる. The length limit is shown by its two sides: nine characters are refused, ten pass.
  const Row rows[] = {
      {"  \u3000", "空段落"},
      {"一二三四五六七八九", "短すぎる"},
      {"一二三四五六七八九十", ""},
      {"  一二三四五六七八九十  ", ""},
      // What stands alone: a heading without its clause, a division, a caption, a date.
      {"第1条 甲は乙に対して次のとおり", "条見出し"},
      {"第 12 条（秘密保持義務の範囲）", "条見出し"},
      {"第二章　労働契約の成立及び変更", "章・節・附則の見出し"},
      {"附　則　（平成二四年八月一〇日法律第五六号）", "章・節・附則の見出し"},
      {"（労働契約の成立及び変更の原則）", "条の見出し（括弧書き）"},
      {"別紙　業務委託の対象となる業務の一覧", "別紙・別表の見出し"},
      {"令和 7 年 4 月 1 日　締結", "日付"},
      {"（平成十九年法律第百二十八号）", "日付"},
      // A heading followed by its first clause, and numbered clauses and items, wrap like any sentence.
      {"第一条　この法律は、労働者及び使用者の", ""},
      {"第 5 条（目的） 本契約は、甲が乙に対し", ""},
      {"1. 本契約に基づく一切の債務を", ""},
      {"２　甲は、乙に対し、本契約に基づく", ""},
      {"（２）本契約に基づく一切の債務を", ""},
      {"①本契約に基づく一切の債務を", ""},
      {"ア、本契約に基づく一切の債務を", ""},
      {"イ　個人情報取扱事業者が法令に基づく", ""},
      {"本契約に基づく一切の債務を、", ""},
      {"本契約に基づく一切の債務を。", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を：", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を）", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を」", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を（以下同じ。）", "句読点・閉じ記号で終わっている"},
      {"This agreement shall be.", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を。あ", ""},
      // Malformed text matches no pattern; its reading still sees the 。 at its end.
      {"本契約に基づく一切の債務を\xFF。", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を\xFFあ", ""},
      {"本契約に基づく一切の債務を※", "箇条書き記号で終わっている"},
      {"本契約に基づく一切の債務を③", "箇条書き記号で終わっている"},
      // Company forms and signature words refuse on a line of their own, not inside a sentence.
      {"サンプル株式会社との間の取引について", "会社名らしき記載を含む"},
      {"Sample Co., Ltd. Tokyo", "会社名らしき記載を含む"},
      {"乙は、甲の指定するサンプル株式会社との間の取引について", ""},
      {"本書に署名する者はその権限を", "署名欄らしき記載を含む"},
      {"代表取締役　甲野　一郎　　　　　　印", "署名欄らしき記載を含む"},
      {"甲及び乙は、本書に署名する者がその権限を", ""},
      {"住所は東京都千代田区一丁目", "住所欄"},
      {"住所並びに法人にあっては、その代表者の氏名について", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto [ok, label] = BreakAnalyzer::_front_ok(row.text);
    EXPECT_EQ(label, row.label);
    // The flag must agree with the label: accepted exactly when the label is empty. That is why a
    // row carries only the label.
    EXPECT_EQ(ok, std::string(row.label).empty());
  }
  // What the lines after it show: the sentence goes on after a closing mark.
  EXPECT_TRUE(BreakAnalyzer::_front_ok("本契約に基づく一切の債務を）", core::read_line("本契約に基づく一切の債務を）"), true).first);
}

TEST(BreakAnalyzer, back_refusals_in_order_with_their_labels) {
  struct Row {
    const char* text;
    const char* label;
  };
  const Row rows[] = {
      {"", "空段落"},
      {"目的とする。", ""},
      {"第２条（定義）", "条見出しで始まる"},
      {"第 2 条 使用許諾", "条見出しで始まる"},
      {"第二条　この法律において「労働者」とは、", "条見出しで始まる"},
      {"第1章　総則", "章・節・附則の見出し"},
      {"（定義）", "条の見出し（括弧書き）"},
      {"以上", "記・以上"},
      // Every common form of an item marker or clause number.
      {"（1）定義", "番号付きで始まる"},
      {"1. 定義", "番号付きで始まる"},
      {"１．定義", "番号付きで始まる"},
      {"1) 定義", "番号付きで始まる"},
      {"２　甲は、", "番号付きで始まる"},
      {"6 第一項から第四項までの規定による", "番号付きで始まる"},
      {"一　前号に掲げるもの", "番号付きで始まる"},
      {"二十一 前各号に掲げるもの", "番号付きで始まる"},
      {"ａ．定義", "番号付きで始まる"},
      {"1、定義", "番号付きで始まる"},
      {"・定義", "丸数字・記号で始まる"},
      {"②定義", "丸数字・記号で始まる"},
      {"イ）定義", "カタカナ列挙で始まる"},
      {"ア　定義", "カタカナ列挙で始まる"},
      {"ロ　個人情報", "カタカナ列挙で始まる"},
      {"（ア）定義", "カタカナ列挙で始まる"},
      // Dates refuse as a line of their own; a sentence may go on with one.
      {"令和元年4月1日", "日付"},
      {"平成 30 年", "日付"},
      {"2024年4月1日", "日付"},
      {"令和 2 年 4 月 1 日から施行する。", ""},
      {"2024/4/1 付で", ""},
      {"一部を改正する。", ""},
      {"株式会社乙", "会社名らしき記載を含む"},
      {"のとおり、Example Inc. に委託する", ""},
      {"代表取締役 山田太郎", "署名欄らしき記載を含む"},
      {"代表取締役が定める方法により、乙に通知する。", ""},
      {"住所 東京都", "住所欄"},
      {"住所並びに法人にあっては、その代表者の氏名について、あらかじ", ""},
      {"乙の住所に送付する", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto [ok, label] = BreakAnalyzer::_back_ok(row.text);
    EXPECT_EQ(label, row.label);
    EXPECT_EQ(ok, std::string(row.label).empty());
  }
}

// The marks let a paragraph skip the company patterns: every name they know must carry one.
TEST(BreakAnalyzer, every_company_name_the_patterns_know_carries_a_mark) {
  // Two patterns with separate mark lists are checked here. The back pattern has to match every
  // name below; the general one may know fewer, which is why its marks are tested under a
  // condition.
  const text::Regex back(RE_BACK_COMPANY);
  const text::Regex company(RE_COMPANY);
  for (const char* name : {"サンプル株式会社", "有限会社サンプル", "合同会社サンプル", "サンプル（株）", "サンプル(株)",
                           "Sample Co., Ltd.", "Sample Co.Ltd", "Sample Co.,\u3000Ltd", "Sample Inc.", "Sample Corp."}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(back.search(name));
    // A name that matches the pattern but holds no mark would be skipped before the pattern runs,
    // and its refusal would be lost without notice.
    EXPECT_TRUE(text::contains_any(name, BACK_COMPANY_MARKS));
    if (company.search(name)) {
      EXPECT_TRUE(text::contains_any(name, COMPANY_MARKS));
    }
  }
}

TEST(BreakAnalyzer, join_rule) {
  EXPECT_EQ(BreakAnalyzer::_join("This agreement  ", "  shall apply"), "This agreement shall apply");
  EXPECT_EQ(BreakAnalyzer::_join("契約の\u3000", "\u3000目的"), "契約の目的");
  // Digits count like letters here. Without the space the two numbers would read as 23.
  EXPECT_EQ(BreakAnalyzer::_join("version 2", "3 items"), "version 2 3 items");
  // A comma at the seam is neither letter nor digit, so no space is added even though a Latin
  // letter follows.
  EXPECT_EQ(BreakAnalyzer::_join("a,", "b"), "a,b");
  // With one side empty there is no seam to fill. Only blanks at the seam are dropped: the one
  // after b stays here, and the one before a stays in the next case.
  EXPECT_EQ(BreakAnalyzer::_join("  ", " b "), "b ");
  EXPECT_EQ(BreakAnalyzer::_join(" a ", ""), " a");
}

TEST(BreakAnalyzer, pairs_of_neighbours_only) {
  const std::string front = "甲は乙に対し、本契約に定める業務を";
  // Paragraphs 0, 1 and 2 are one sentence over three lines. Paragraph 2 ends with 。, paragraph 3
  // is a heading, and the line before the table is left open but has a table, not a paragraph, as
  // its neighbour, so just two pairs remain.
  const auto doc = doc_of(para(front) + para("委託し、乙はこれを受託するものとし") + para("その詳細は別紙に定める。") +
                          para("第2条（委託料）") + para("委託料は別途協議のうえ定めるものとし") +
                          "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" + para("表の後の段落である。"));
  const auto found = BreakAnalyzer().analyze(doc, {});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "break:0");
  EXPECT_EQ(found[1].id, "break:1");
  EXPECT_EQ(found[0].after_text, front + "委託し、乙はこれを受託するものとし");
  EXPECT_EQ(found[0].reason, "この改行で後段落と結合（安全条件 OK）");
  EXPECT_EQ(core::extra_json(found[1])["next_index"], 2);
  // A candidate covers its own two lines and nothing more. Paragraph 1 is the back of break:0 and
  // the front of break:1, yet the merged text of break:1 does not repeat paragraph 0.
  EXPECT_EQ(core::extra_json(found[1])["merged_text"], "委託し、乙はこれを受託するものとしその詳細は別紙に定める。");
  EXPECT_EQ(core::extra_json(found[1])["back_text"], "その詳細は別紙に定める。");
}

TEST(BreakAnalyzer, list_items_headings_and_section_ends_are_never_joined) {
  // Numbering and outline level can come from the style as well as from the paragraph itself.
  // ListParagraph brings numId 7 and Heading2 an outline level, so a paragraph that only names the
  // style has to be recognised too.
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:style>";
  // Both texts pass the text rules, as the plain row proves by joining. Any refusal in the other
  // rows therefore comes from the paragraph properties.
  const std::string front = "甲は乙に対し、本契約に定める業務を";
  const std::string back = "委託するものとする。";
  const std::string numbered = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
  struct Row {
    const char* name;
    std::string front_ppr;
    std::string back_ppr;
    const char* front_label;
    const char* back_label;
  };
  // A numId of 0 in the paragraph switches off the numbering its style brings, so that row joins
  // again. A section break in a paragraph's properties takes effect after that paragraph: on the
  // front it lies between the two lines and refuses, on the back it follows both and does no harm
  // to the join.
  const Row rows[] = {
      {"plain", "", "", "", ""},
      {"front numbered", numbered, "", "自動番号付きの段落", ""},
      {"back numbered", "", numbered, "", "自動番号付きの段落"},
      {"back numbered by its style", "", "<w:pStyle w:val=\"ListParagraph\"/>", "", "自動番号付きの段落"},
      {"style numbering switched off",
       "<w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr>", "", "", ""},
      {"front heading by its style", "<w:pStyle w:val=\"Heading2\"/>", "", "見出し段落（アウトラインレベル付き）", ""},
      {"back with own outline level", "", "<w:outlineLvl w:val=\"0\"/>", "", "見出し段落（アウトラインレベル付き）"},
      {"front ends a section", "<w:sectPr/>", "", "セクション区切りで終わっている", ""},
      {"back ends a section", "", "<w:sectPr/>", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto doc = docx::WordDocument::from_bytes(
        testing::docx_with_styles(para(front, row.front_ppr) + para(back, row.back_ppr), styles));
    EXPECT_EQ(BreakAnalyzer::_front_structure_ok(doc, 0).second, row.front_label);
    EXPECT_EQ(BreakAnalyzer::_back_structure_ok(doc, 1).second, row.back_label);
    // One refusing side is enough to stop the pair, so a candidate is expected only when both
    // labels are empty.
    const bool joinable = std::string(row.front_label).empty() && std::string(row.back_label).empty();
    EXPECT_EQ(BreakAnalyzer().analyze(doc, {}).size(), joinable ? 1u : 0u);
  }
}

TEST(BreakAnalyzer, range_markers_between_paragraphs_do_not_stop_a_join) {
  const std::string front = para("甲は乙に対し、本契約に定める業務を");
  const std::string back = para("委託するものとする。");
  // These elements only mark positions and hold no text, so the two paragraphs still count as
  // neighbours. The ids have no partner in this document and need none for the test.
  const std::string markers =
      "<w:bookmarkEnd w:id=\"1\"/><w:commentRangeStart w:id=\"2\"/><w:permEnd w:id=\"3\"/>"
      "<w:moveToRangeEnd w:id=\"4\"/><w:proofErr w:type=\"spellStart\"/>";
  EXPECT_EQ(BreakAnalyzer().analyze(doc_of(front + markers + back), {}).size(), 1u);
  // A content control is a block of its own, not a marker. It separates the paragraphs even when
  // it is empty.
  EXPECT_TRUE(BreakAnalyzer().analyze(doc_of(front + "<w:sdt><w:sdtContent/></w:sdt>" + back), {}).empty());
}

// Which pairs a document's lines join into: (front, back) by paragraph index.
std::vector<std::pair<int, std::size_t>> joins_of(const std::string& body) {
  std::vector<std::pair<int, std::size_t>> out;
  for (const auto& c : BreakAnalyzer().analyze(doc_of(body), {})) {
    // The back index is taken from the candidate and not computed as front + 1, because a join
    // across an empty paragraph skips one: its pair is {0, 2}.
    out.emplace_back(c.paragraph_index, c.data_as<core::BreakData>()->next_index);
  }
  return out;
}

// An empty string becomes an empty paragraph, which the page-end rows rely on. Texts that need
// paragraph properties are built with para directly.
std::string paras(std::initializer_list<std::string_view> texts) {
  std::string body;
  for (std::string_view t : texts) body += para(t);
  return body;
}

TEST(BreakAnalyzer, joins_only_what_one_sentence_broke) {
  using Joins = std::vector<std::pair<int, std::size_t>>;
  // The first line of such a paragraph starts at 420 - 210 = 210 and its further lines at 420. A
  // following paragraph without indent starts at 0, left of both, and so cannot be a further line
  // of the item.
  const std::string indented = "<w:ind w:left=\"420\" w:hanging=\"210\"/>";
  struct Row {
    const char* name;
    std::string body;
    Joins joins;
  };
  // Line length matters as well as wording. In the proviso row the first line has 31 characters
  // and the second, ending with 。, has 32, so it is a full line and ただし is joined to it: {1, 2}.
  // The later line 本契約の有効期間は、一年とする。 has only 16, its paragraph is over, and the ただし after it stays
  // apart. Shortening or lengthening a sample text can therefore change its joins.
  const Row rows[] = {
      {"a statute heading with its first clause wraps; the caption and the next clause stand apart",
       paras({"（目的）", "第一条　この法律は、労働者及び使用者の自主的な交渉の下で、労働契約が合意により",
              "成立し、又は変更されるという合意の原則を定めるものとする。", "２　前項の規定は、適用しない。"}),
       {{1, 2}}},
      {"a contract heading alone, then its clause over two lines",
       paras({"第 1 条（目的）", "本契約は、甲が乙に委託する業務の内容及び条件を定めることを目的と", "する。"}),
       {{1, 2}}},
      {"wrapped items join, the next item starts anew",
       paras({"一　賃金の一部が、月、週その他一定の期間によって定められた場合においては、その部分の",
              "総額をその期間の総日数で除した金額", "（２）前号に掲げるもののほか、厚生労働省令で定める",
              "もの", "ア　その他のもの"}),
       {{0, 1}, {2, 3}}},
      {"the short last line of an item does not run into an unnumbered clause",
       paras({"一　賃金の一部が、月、週その他一定の期間によって定められた場合においては、その部分の",
              "総額をその期間の総日数で除した金額と前号の金額の合算額", "前項の期間は、賃金締切日から起算する。"}),
       {{0, 1}}},
      {"the date and the signature block stand alone",
       paras({"以上の合意の証として本書２通を作成し、甲乙記名押印の上、各１通を保有する",
              "令和 7 年 4 月 1 日", "甲　住所　東京都千代田区丸の内一丁目１番１号", "名称　株式会社甲",
              "代表取締役　甲野　一郎　　　　　　印"}),
       {}},
      {"a company form or a signature word inside a sentence",
       paras({"本契約において、乙は、甲の子会社であるサンプル株式会社及び", "その役員に対しても同一の義務を負う。",
              "甲及び乙は、本契約の締結に際し、それぞれの代表取締役の", "承認を得たことを相互に保証する。"}),
       {{0, 1}, {2, 3}}},
      {"a bracket still open carries the sentence over a closing mark",
       paras({"この法律において、契約の内容を示してその締結を申し入れる意思表示（以下「申込み」",
              "という。）に対して相手方が承諾をしたときに、契約は成立する。",
              "甲は、乙の業務（乙が第三者に委託するものを含み、次の各項において同じ。",
              "以下この条において同じ。）について報告を求めることができる。"}),
       {{0, 1}, {2, 3}}},
      {"a particle after a closing bracket goes on with the sentence",
       paras({"特定業務委託事業者が第5条第1項（第1号に係る部分に限る。）",
              "の規定に違反していると認めるときは、勧告をすることができる。",
              "甲は、乙に対し、前条の業務を委託する（第3条の業務を除く。）", "乙は、これを受託する。"}),
       {{0, 1}}},
      {"a proviso after a full line that ends with 。",
       paras({"甲は、乙に対し、本契約に定める業務を委託し、乙はこれを受託する",
              "ものとし、その対価は別途協議のうえ定めるところによるものとする。",
              "ただし、甲乙が別段の合意をした場合はこの限りでない。", "本契約の有効期間は、一年とする。",
              "ただし、期間の満了前に甲乙いずれかが申し出た場合はこの限りでない。"}),
       {{0, 1}, {1, 2}}},
      {"a line left of an item's edge is no line of that item",
       para("一　賃金の一部が、月、週その他一定の期間によって定められた合算額", indented) +
           para("前項の期間は、賃金締切日から起算する。"),
       {}},
      {"other lines join whatever their indents",
       para("甲は、乙に対し、本契約に定める業務を委託し、乙はこれを", indented) + para("受託するものとする。"),
       {{0, 1}}},
      {"a sentence split by a page end joins across its empty paragraph",
       paras({"甲は、乙に対し、本契約に定める業務を委託し、乙はこれを", "", "受託する。"}), {{0, 2}}},
      {"an empty paragraph between lines of no Japanese sentence is the writer's own",
       paras({"Paragraph 5", "", "Paragraph 6", "", "日本学校農業クラブ連盟　御中", "", "所　在　地"}), {}},
      {"an item's heading over its text stands apart; a cut item line joins",
       paras({"（２）本件に関する質問", "本プロポーザル参加にあたって質問がある場合には、電子メールにて質問を行うこと。",
              "2.\tDefinitions", "\u201cCapital Stock\u201d means the capital stock of the Company, including the Common Stock.",
              "（２）\u3000第二百五十八条第2項に定める本契約に基づく権利又は義務の全部若しくは",
              "一部の取扱いについては、乙及び甲が別途協議の上定める。乙は、本契約に関連して甲に損害を与えたときは、"}),
       {{4, 5}}},
      {"items marked （あ）（い） start paragraphs of their own",
       paras({"（あ）業務の実施方針", "（い）具体的な実施方法", "（う）業務フロー、体制、スケジュール"}), {}},
      {"an empty paragraph after a finished sentence stays a separator",
       paras({"甲は、乙に対し、本契約に定める業務を委託する。", "", "乙はこれを受託するものとする。"}), {}},
      {"two empty paragraphs or a page break are the writer's own",
       paras({"甲は、乙に対し、本契約に定める業務を委託し、乙はこれを", "", "", "受託する。"}) +
           para("甲は、乙に対し、本契約に定める業務を委託し、乙はこれを") +
           "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" + para("受託する。"),
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The whole list is compared, so a join too many fails just like a missing one, and the pairs
    // must come in document order.
    EXPECT_EQ(joins_of(row.body), row.joins);
  }
}

TEST(BreakAnalyzer, a_join_across_a_page_end_names_its_back_and_the_empty_paragraph_goes_with_it) {
  // Index 1 is the empty paragraph inside the sentence, index 3 the separator before the heading
  // at index 4. Both are single empty paragraphs; only the lines around them tell them apart.
  const auto doc = doc_of(paras({"甲は、乙に対し、本契約に定める業務を委託し、乙はこれを", "", "受託する。", "",
                                 "第2条（委託料）"}));
  const auto joins = BreakAnalyzer().analyze(doc, {});
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].id, "break:0");
  // The text leaves no trace of the empty paragraph, so applying the join without its deletion
  // would not match what was proposed.
  EXPECT_EQ(joins[0].after_text, "甲は、乙に対し、本契約に定める業務を委託し、乙はこれを受託する。");
  EXPECT_EQ(joins[0].reason, "ページ末の空段落をはさんだ改行で後段落と結合（空段落も削除）");
  EXPECT_EQ(core::extra_json(joins[0])["back_text"], "受託する。");
  // The separator before the heading stays; the page-end one is proposed with its join.
  const auto empties = EmptyParagraphAnalyzer().analyze(doc, {});
  ASSERT_EQ(empties.size(), 1u);
  EXPECT_EQ(empties[0].id, "empty:1");
  EXPECT_EQ(empties[0].reason, "ページ末で文を分けている空段落を削除（前後の行を結合）");
  // A group of one is otherwise left alone, and the first paragraph of a larger group is kept.
  // Here the start of the group is itself the paragraph to delete, so group_start equals the
  // number in the id.
  EXPECT_EQ(core::extra_json(empties[0]).dump(), R"({"group_start":1,"group_size":1})");
}

TEST(EmptyParagraphAnalyzer, groups_and_their_exceptions) {
  const std::string text = para("本文です。");
  const std::string empty = para("");
  // This paragraph has no text, but the break in it is content. Removing it would move the
  // following text back to the page before, so it keeps its whole group.
  const std::string page = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::string> ids;
  };
  // A group of n keeps its first paragraph and offers the other n - 1: five at indices 1 to 5 give
  // empty:2 to empty:5. A group before an address, representative, seal or company line is kept
  // whole as layout. A frame is treated by its place: as first paragraph at index 1 it also keeps
  // index 2, leaving empty:3 and empty:4, while later in the group it stops every deletion.
  const Row rows[] = {
      {"single", text + empty + text, {}},
      {"two", text + empty + empty + text, {"empty:2"}},
      {"five", text + empty + empty + empty + empty + empty + text,
       {"empty:2", "empty:3", "empty:4", "empty:5"}},
      {"blanks only", text + para("   ") + para("\u3000\u3000") + text, {"empty:2"}},
      {"page break inside", text + empty + page + empty + text, {}},
      {"page break first", text + page + empty + empty + text, {}},
      {"before an address", text + empty + empty + para("東京都千代田区（住所）"), {}},
      {"before a representative", text + empty + empty + para("代表者 山田"), {}},
      {"before a seal", text + empty + empty + para("印鑑"), {}},
      {"before a company", text + empty + empty + para("サンプル（株）"), {}},
      {"甲 without colon", text + empty + empty + para("甲"), {"empty:2"}},
      {"at the start", empty + empty + text, {"empty:1"}},
      {"at the end", text + empty + empty + empty, {"empty:2", "empty:3"}},
      {"section break in the group", text + empty + para("", "<w:sectPr/>") + empty + text, {}},
      {"bookmark in the group", text + empty + "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/></w:p>" + text, {}},
      {"picture in the group", text + empty + "<w:p><w:r><w:drawing/></w:r></w:p>" + text, {}},
      {"table splits the run", text + empty + "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" + empty + text, {}},
      {"bookmarks between do not split the run",
       text + empty + "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>" + empty + "<w:bookmarkEnd w:id=\"1\"/>" + empty + text,
       {"empty:2", "empty:3"}},
      {"numbered empty paragraph in the group",
       text + empty + para("", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") + empty + text, {}},
      {"numbering switched off", text + empty + para("", "<w:numPr><w:numId w:val=\"0\"/></w:numPr>") + text,
       {"empty:2"}},
      {"a framed first paragraph keeps the one after it too",
       text + para("", "<w:framePr w:w=\"1440\" w:h=\"1440\" w:wrap=\"around\"/>") + empty + empty + empty + text,
       {"empty:3", "empty:4"}},
      {"a framed paragraph and one empty paragraph: nothing to remove",
       text + para("", "<w:framePr w:w=\"1440\"/>") + empty + text, {}},
      {"a frame later in the group keeps the group", text + empty + para("", "<w:framePr w:w=\"1440\"/>") + empty + text,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = EmptyParagraphAnalyzer().analyze(doc_of(row.body), {});
    std::vector<std::string> ids;
    for (const auto& c : found) ids.push_back(c.id);
    EXPECT_EQ(ids, row.ids);
  }
  const auto five = EmptyParagraphAnalyzer().analyze(
      doc_of(text + empty + empty + empty + empty + empty + text), {});
  // This is the third candidate, paragraph 4, yet the reason speaks of the whole group: every
  // candidate of a group counts all five, the kept one included.
  EXPECT_EQ(five[2].reason, "連続する 5 個の空段落のうち 2 個目以降を削除（最初の1個は条文区切りとして保持）");
  // The start is the kept paragraph, not the first deleted one, and the size counts it too. The
  // group thus covers indices 1 to 5.
  EXPECT_EQ(core::extra_json(five[2]).dump(), R"({"group_start":1,"group_size":5})");
  // Neither side has text to show, so fixed words stand in for the empty paragraph and for its
  // removal.
  EXPECT_EQ(five[2].before_text, "（空段落）");
  EXPECT_EQ(five[2].after_text, "（削除）");
}

}  // namespace
}  // namespace pactline::analyzers
