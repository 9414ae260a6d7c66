// Line breaks and empty paragraphs.
#include "app/services/analyzers/break_analyzer.h"
#include "app/services/analyzers/empty_paragraph_analyzer.h"
#include "app/services/analyzers/layout_protection_analyzer.h"
#include "app/utils/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using Json = nlohmann::ordered_json;
using testing::doc_of;
using testing::para;

TEST(BreakAnalyzer, front_refusals_in_order_with_their_labels) {
  struct Row {
    const char* text;
    const char* label;
  };
  const Row rows[] = {
      {"  \u3000", "空段落"},
      {"一二三四五六七八九", "短すぎる"},
      {"一二三四五六七八九十", ""},
      {"  一二三四五六七八九十  ", ""},
      {"第1条 甲は乙に対して次のとおり", "条見出し"},
      {"本契約に基づく一切の債務を、", ""},
      {"本契約に基づく一切の債務を。", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を：", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を）", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を」", "句読点・閉じ記号で終わっている"},
      {"This agreement shall be.", "句読点・閉じ記号で終わっている"},
      {"本契約に基づく一切の債務を。あ", ""},
      {"本契約に基づく一切の債務を\xFF。", ""},  // malformed text matches no pattern
      {"本契約に基づく一切の債務を※", "箇条書き記号で終わっている"},
      {"本契約に基づく一切の債務を③", "箇条書き記号で終わっている"},
      {"1. 本契約に基づく一切の債務を", "箇条書きアイテムの中身"},
      {"（２）本契約に基づく一切の債務を", "箇条書きアイテムの中身"},
      {"①本契約に基づく一切の債務を", "丸数字始まり"},
      {"ア、本契約に基づく一切の債務を", "カタカナ列挙"},
      {"サンプル株式会社との間の取引について", "会社名らしき記載を含む"},
      {"Sample Co., Ltd. and the other party", "会社名らしき記載を含む"},
      {"本書に署名する者はその権限を", "署名欄らしき記載を含む"},
      {"住所は東京都千代田区一丁目", "住所欄"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto [ok, label] = BreakAnalyzer::_front_ok(row.text);
    EXPECT_EQ(label, row.label);
    EXPECT_EQ(ok, std::string(row.label).empty());
  }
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
      {"（1）定義", "番号付きで始まる"},
      {"1. 定義", "番号付きで始まる"},
      {"・定義", "丸数字・記号で始まる"},
      {"②定義", "丸数字・記号で始まる"},
      {"イ）定義", "カタカナ列挙で始まる"},
      {"令和元年4月1日", "和暦日付で始まる"},
      {"平成 30 年", "和暦日付で始まる"},
      {"2024/4/1 付で", "西暦日付で始まる"},
      {"2024年4月1日", "西暦日付で始まる"},
      {"のとおり、Example Inc. に委託する", "会社名らしき記載を含む"},
      {"代表取締役 山田太郎", "署名欄らしき記載を含む"},
      {"住所 東京都", "住所欄"},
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
  const text::Regex back(RE_BACK_COMPANY);
  const text::Regex company(RE_COMPANY);
  for (const char* name : {"サンプル株式会社", "有限会社サンプル", "合同会社サンプル", "サンプル（株）", "サンプル(株)",
                           "Sample Co., Ltd.", "Sample Co.Ltd", "Sample Co.,\u3000Ltd", "Sample Inc.", "Sample Corp."}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(back.search(name));
    EXPECT_TRUE(text::contains_any(name, BACK_COMPANY_MARKS));
    if (company.search(name)) {
      EXPECT_TRUE(text::contains_any(name, COMPANY_MARKS));
    }
  }
}

TEST(BreakAnalyzer, join_rule) {
  EXPECT_EQ(BreakAnalyzer::_join("This agreement  ", "  shall apply"), "This agreement shall apply");
  EXPECT_EQ(BreakAnalyzer::_join("契約の\u3000", "\u3000目的"), "契約の目的");
  EXPECT_EQ(BreakAnalyzer::_join("version 2", "3 items"), "version 2 3 items");
  EXPECT_EQ(BreakAnalyzer::_join("a,", "b"), "a,b");
  EXPECT_EQ(BreakAnalyzer::_join("  ", " b "), "b ");
  EXPECT_EQ(BreakAnalyzer::_join(" a ", ""), " a");
}

TEST(BreakAnalyzer, pairs_of_neighbours_only) {
  const std::string front = "甲は乙に対し、本契約に定める業務を";
  const auto doc = doc_of(para(front) + para("委託し、乙はこれを受託するものとし") + para("その詳細は別紙に定める。") +
                          para("第2条（委託料）") + para("委託料は別途協議のうえ定めるものとし") +
                          "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" + para("表の後の段落である。"));
  const auto found = BreakAnalyzer().analyze(doc, Json::object());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "break:0");
  EXPECT_EQ(found[1].id, "break:1");
  EXPECT_EQ(found[0].after_text, front + "委託し、乙はこれを受託するものとし");
  EXPECT_EQ(found[0].reason, "この改行で後段落と結合（安全条件 OK）");
  EXPECT_EQ(core::extra_json(found[1])["next_index"], 2);
  EXPECT_EQ(core::extra_json(found[1])["merged_text"], "委託し、乙はこれを受託するものとしその詳細は別紙に定める。");
  EXPECT_EQ(core::extra_json(found[1])["back_text"], "その詳細は別紙に定める。");
}

TEST(BreakAnalyzer, list_items_headings_and_section_ends_are_never_joined) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:style>";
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
    const bool joinable = std::string(row.front_label).empty() && std::string(row.back_label).empty();
    EXPECT_EQ(BreakAnalyzer().analyze(doc, Json::object()).size(), joinable ? 1u : 0u);
  }
}

TEST(BreakAnalyzer, range_markers_between_paragraphs_do_not_stop_a_join) {
  const std::string front = para("甲は乙に対し、本契約に定める業務を");
  const std::string back = para("委託するものとする。");
  const std::string markers =
      "<w:bookmarkEnd w:id=\"1\"/><w:commentRangeStart w:id=\"2\"/><w:permEnd w:id=\"3\"/>"
      "<w:moveToRangeEnd w:id=\"4\"/><w:proofErr w:type=\"spellStart\"/>";
  EXPECT_EQ(BreakAnalyzer().analyze(doc_of(front + markers + back), Json::object()).size(), 1u);
  EXPECT_TRUE(BreakAnalyzer().analyze(doc_of(front + "<w:sdt><w:sdtContent/></w:sdt>" + back), Json::object()).empty());
}

TEST(EmptyParagraphAnalyzer, groups_and_their_exceptions) {
  const std::string text = para("本文です。");
  const std::string empty = para("");
  const std::string page = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::string> ids;
  };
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
    const auto found = EmptyParagraphAnalyzer().analyze(doc_of(row.body), Json::object());
    std::vector<std::string> ids;
    for (const auto& c : found) ids.push_back(c.id);
    EXPECT_EQ(ids, row.ids);
  }
  const auto five = EmptyParagraphAnalyzer().analyze(
      doc_of(text + empty + empty + empty + empty + empty + text), Json::object());
  EXPECT_EQ(five[2].reason, "連続する 5 個の空段落のうち 2 個目以降を削除（最初の1個は条文区切りとして保持）");
  EXPECT_EQ(core::extra_json(five[2]).dump(), R"({"group_start":1,"group_size":5})");
  EXPECT_EQ(five[2].before_text, "（空段落）");
  EXPECT_EQ(five[2].after_text, "（削除）");
}

}  // namespace
}  // namespace pactline::analyzers
