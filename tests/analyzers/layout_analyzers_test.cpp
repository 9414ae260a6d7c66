// Line spacing, margins, indents and article headings.
#include "app/services/analyzers/article_header_analyzer.h"
#include "app/services/analyzers/indent_analyzer.h"
#include "app/services/analyzers/line_spacing_analyzer.h"
#include "app/services/analyzers/margin_analyzer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/display_model.h"
#include "app/core/preview_style.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using Json = nlohmann::ordered_json;
using testing::doc_of;
using testing::para;

std::string spacing(int line, const char* rule = nullptr) {
  std::string s = "<w:spacing w:line=\"" + std::to_string(line) + "\"";
  if (rule) s += std::string(" w:lineRule=\"") + rule + "\"";
  return s + "/>";
}

TEST(LineSpacingAnalyzer, tolerance_is_inclusive_and_fixed_spacing_is_always_proposed) {
  struct Row {
    std::string ppr;
    const char* reason;  // nullptr: not proposed
  };
  const Row rows[] = {
      {spacing(272), nullptr},
      {spacing(276), nullptr},
      {spacing(280, "auto"), nullptr},
      {spacing(281), "行間 1.17 → 1.15 に統一"},
      {spacing(271), "行間 1.13 → 1.15 に統一"},
      {spacing(240), "行間 1.00 → 1.15 に統一"},
      {spacing(480, "auto"), "行間 2.00 → 1.15 に統一"},
      {spacing(240, "exact"), "行間 固定12.00pt → 1.15 に統一"},
      {spacing(276, "atLeast"), "行間 固定13.80pt → 1.15 に統一"},
      {"<w:spacing w:after=\"120\"/>", nullptr},
      {"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ppr);
    const auto doc = doc_of(para("本文", row.ppr));
    const auto found = LineSpacingAnalyzer().analyze(doc, Json::object());
    if (!row.reason) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "ls:0");
    EXPECT_EQ(found[0].reason, row.reason);
    EXPECT_EQ(found[0].before_text, "本文");
    EXPECT_DOUBLE_EQ(found[0].target_line_spacing(), 1.15);
  }
  const auto exact = LineSpacingAnalyzer().analyze(doc_of(para("x", spacing(360, "exact"))), Json::object());
  EXPECT_DOUBLE_EQ(exact[0].data_as<core::LineSpacingData>()->src, 228600.0);
  const auto custom = LineSpacingAnalyzer().analyze(doc_of(para("x", spacing(240))), Json::parse(R"({"line_spacing": 1.0})"));
  EXPECT_TRUE(custom.empty());
}

// A number setting written as text reads the same for the preview and for saving: what the
// analysis proposes is what the formatter writes, and the preview's reading of the same text
// gives the same value or, like the analysis, none.
TEST(LineSpacingAnalyzer, text_numbers_read_alike_for_preview_and_formatter) {
  struct Row {
    const char* text;
    std::optional<double> value;
  };
  const Row rows[] = {
      {"12.7", 12.7}, {" 1.5 ", 1.5}, {"+2", 2.0},        {"1e1", 10.0},       {"1.5x", std::nullopt},
      {"", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
      {"１２", std::nullopt}, {"12,7", std::nullopt}, {"1e999", std::nullopt},
  };
  const auto doc = doc_of(para("本文", spacing(240)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Json options = Json::object();
    options["line_spacing"] = row.text;
    const double preview = core::_safe_float(core::AnyValue(row.text), -1.0);
    if (!row.value) {
      EXPECT_EQ(preview, -1.0);
      EXPECT_THROW(LineSpacingAnalyzer().analyze(doc, options), std::invalid_argument);
      continue;
    }
    EXPECT_DOUBLE_EQ(preview, *row.value);
    const auto found = LineSpacingAnalyzer().analyze(doc, options);
    ASSERT_EQ(found.size(), 1u);
    const auto saved = core::apply_candidates_virtually(doc, found);
    ASSERT_TRUE(saved[0].line_spacing);
    EXPECT_DOUBLE_EQ(*saved[0].line_spacing, *row.value);
  }
}

TEST(MarginAnalyzer, only_under_another_policy_one_per_section) {
  const auto doc = doc_of(para("a", "<w:sectPr/>") +
                          "<w:sectPr><w:pgMar w:top=\"1985\" w:right=\"1701\" w:bottom=\"1701\" w:left=\"1701\"/></w:sectPr>");
  EXPECT_TRUE(MarginAnalyzer().analyze(doc, Json::object()).empty());
  EXPECT_TRUE(MarginAnalyzer().analyze(doc, Json::parse(R"({"margin_policy": "keep_current"})")).empty());
  const auto found = MarginAnalyzer().analyze(doc, Json::parse(R"({"margin_policy": "standard"})"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "margin:0");
  EXPECT_EQ(found[0].paragraph_index, -1);
  EXPECT_TRUE(found[0].is_document_level());
  EXPECT_EQ(found[0].before_text, "セクション1 余白");
  EXPECT_EQ(found[0].after_text, "セクション1 余白（推奨値に統一）");
  EXPECT_EQ(found[0].reason, "余白ポリシー: standard");
  EXPECT_EQ(core::extra_json(found[0]).dump(),
            R"({"section_index":0,"current":{"top":null,"bottom":null,"left":null,"right":null}})");
  EXPECT_EQ(core::extra_json(found[1])["current"].dump(),
            R"({"top":1260475,"bottom":1080135,"left":1080135,"right":1080135})");
}

TEST(IndentAnalyzer, majority_of_explicit_body_indents_first_value_wins_ties) {
  const std::string i420 = "<w:ind w:left=\"420\"/>";
  const std::string i0 = "<w:ind w:left=\"0\"/>";
  const auto doc = doc_of(para("本文一。", i0) + para("本文二。", i420) + para("本文三。", i420) + para("本文四。", i0) +
                          para("本文五。", i420) + para("本文六。", i0) + para("第1条（目的）", "<w:ind w:left=\"840\"/>") +
                          para("\u3000", "<w:ind w:left=\"840\"/>") + para("本文七。"));
  const auto found = IndentAnalyzer().analyze(doc, Json::object());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].id, "indent:1");
  EXPECT_EQ(found[1].id, "indent:2");
  EXPECT_EQ(found[2].id, "indent:4");
  EXPECT_EQ(found[0].reason, "インデントを多数派値に揃える");
  EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"target_emu":0,"src_emu":266700})");
  EXPECT_TRUE(IndentAnalyzer().analyze(doc, Json::parse(R"({"indent_policy": "none"})")).empty());
  EXPECT_TRUE(IndentAnalyzer().analyze(doc_of(para("本文")), Json::object()).empty());
}

// Indents carry structure: each level is unified with itself, and what is placed apart keeps its place.
TEST(IndentAnalyzer, unifies_within_one_structural_level) {
  auto ind = [](int twips) { return "<w:ind w:left=\"" + std::to_string(twips) + "\"/>"; };
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::string> expected;  // id:target twips
  };
  const std::string title = para("業務委託契約書", "<w:jc w:val=\"center\"/>");
  const std::vector<Row> rows = {
      {"号 items keep their deeper indent beside the clauses",
       title + para("第1条（目的）") + para("本契約は、次のとおり定める。", ind(0)) + para("２　甲は、次の業務を行う。", ind(0)) +
           para("（１）企画", ind(420)) + para("（２）開発", ind(420)) + para("３　乙は、協力する。", ind(210)),
       {"indent:6:0"}},
      {"号 and sub-items each unified among their own kind",
       title + para("第2条（業務）") + para("一　企画", ind(420)) + para("二　開発", ind(420)) + para("三　保守", ind(630)) +
           para("イ　定期の保守", ind(840)) + para("ロ　臨時の保守", ind(630)) + para("ハ　その他", ind(840)),
       {"indent:4:420", "indent:6:840"}},
      {"「1.」 items are not 「２　」 clauses",
       title + para("第3条（定義）") + para("２　次の各号に掲げる。", ind(210)) + para("1.商品の種類", ind(420)) +
           para("2.商品の価格", ind(420)) + para("３　前項の規定による。", ind(210)),
       {}},
      {"signature lines, dates, centred and right-aligned lines and 節 headings keep their indent",
       title + para("第1節　総則", ind(420)) + para("本契約は、甲乙間の取引に適用する。", ind(0)) +
           para("令和７年４月１日", "<w:jc w:val=\"right\"/>" + ind(2940)) +
           para("甲　住所　東京都千代田区", ind(2940)) + para("　　　名称　株式会社甲", ind(2940)) +
           para("　　　代表取締役　甲野　一郎　　印", ind(2940)) + para("本契約の成立を証する。", ind(0)) +
           para("以上、合意した。", "<w:jc w:val=\"center\"/>" + ind(840)),
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = IndentAnalyzer().analyze(doc_of(row.body), Json::object());
    std::vector<std::string> got;
    for (const auto& c : found) got.push_back(c.id + ":" + std::to_string(c.target_indent_emu() / 635));
    EXPECT_EQ(got, row.expected);
  }
}

TEST(ArticleHeaderAnalyzer, recognises_headings_and_respects_explicit_bold) {
  const std::string bold = "<w:r><w:rPr><w:b/></w:rPr><w:t>第1条</w:t></w:r>";
  const std::string plain_title = "<w:r><w:t>（目的）</w:t></w:r>";
  const std::string bold_title = "<w:r><w:rPr><w:b/></w:rPr><w:t>（目的）</w:t></w:r>";
  const std::string blank = "<w:r><w:t xml:space=\"preserve\">\u3000</w:t></w:r>";
  struct Row {
    const char* name;
    std::string body;
    bool proposed;
  };
  const Row rows[] = {
      {"ideographic space and full-width digit", para("\u3000第３条（目的）"), true},
      {"kanji numeral", para("第十二条"), true},
      {"citation with a clause", para("第２２条第1項に定める義務を負う。"), false},
      {"citation of a provision", para("第5条の規定により"), false},
      {"citation as subject", para("第3条に定める義務を負う。"), false},
      {"branch number", para("第3条の2（再委託）"), true},
      {"body in the same paragraph", para("第1条　甲は、乙に対し業務を委託する。"), true},
      {"heading bold, body after it not",
       "<w:p>" + bold + "<w:r><w:t>　甲は、乙に対し業務を委託する。</w:t></w:r></w:p>", false},
      {"bold heading with its title, body in a run of its own",
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第1条（目的）</w:t></w:r><w:r><w:t>本契約は</w:t></w:r></w:p>", false},
      {"heading inside an insertion", "<w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>第2条</w:t></w:r></w:ins></w:p>",
       true},
      {"bold heading inside a hyperlink", "<w:p><w:hyperlink w:anchor=\"a\">" + bold + "</w:hyperlink></w:p>", false},
      {"bold value that is no on/off value", "<w:p><w:r><w:rPr><w:b w:val=\"bogus\"/></w:rPr><w:t>第1条</w:t></w:r></w:p>",
       true},
      {"blanks inside", para("第 3 条"), false},
      {"supplementary provisions", para("附則第1条"), false},
      {"clause", para("第1項"), false},
      {"empty", para(""), false},
      {"all visible runs bold, blank run not", "<w:p>" + bold + blank + bold_title + "</w:p>", false},
      {"number bold, title not", "<w:p>" + bold + plain_title + "</w:p>", true},
      {"bold switched off", "<w:p><w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>第1条</w:t></w:r></w:p>", true},
      {"bold only by style", "<w:p><w:pPr><w:pStyle w:val=\"Heading\"/></w:pPr><w:r><w:t>第1条</w:t></w:r></w:p>", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = ArticleHeaderAnalyzer().analyze(doc_of(row.body), Json::object());
    EXPECT_EQ(found.size(), row.proposed ? 1u : 0u);
    if (row.proposed && !found.empty()) {
      EXPECT_EQ(found[0].id, "article:0");
      EXPECT_EQ(found[0].reason, "条見出しを太字化（表記はそのまま）");
      EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"article_style":"keep_notation"})");
    }
  }
}

}  // namespace
}  // namespace pactline::analyzers
