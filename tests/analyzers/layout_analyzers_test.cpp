// Line spacing, margins, indents and article headings.
#include "app/services/analyzers/article_header_analyzer.h"
#include "app/services/analyzers/indent_analyzer.h"
#include "app/services/analyzers/line_spacing_analyzer.h"
#include "app/services/analyzers/margin_analyzer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/core/display_model.h"
#include "app/core/preview_style.h"
#include "app/services/formatting/virtual_model.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using Json = nlohmann::ordered_json;
using testing::doc_of;
using testing::para;

// The unit of w:line depends on the rule: 240ths of a line for "auto" or when the rule is missing,
// twentieths of a point for "exact" and "atLeast". A null rule leaves the attribute out.
std::string spacing(int line, const char* rule = nullptr) {
  std::string s = "<w:spacing w:line=\"" + std::to_string(line) + "\"";
  if (rule) s += std::string(" w:lineRule=\"") + rule + "\"";
  return s + "/>";
}

TEST(LineSpacingAnalyzer, tolerance_is_inclusive_and_fixed_spacing_is_always_proposed) {
  // An empty ppr gives a paragraph with no spacing of its own, which must not be proposed, just
  // like one that sets only w:after.
  struct Row {
    std::string ppr;
    const char* reason;  // nullptr: not proposed
  };
  // The default target 1.15 is 276/240. Four units either way (272 and 280, about 0.017 off) are
  // tolerated; five units (271 and 281, about 0.021 off) are proposed. Under "exact" the number
  // 240 means 12 pt, and "atLeast" 276 is 13.80 pt: it is proposed although 276 as a multiple
  // would be exactly the target.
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
    const auto found = LineSpacingAnalyzer().analyze(doc, {});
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
  const auto exact = LineSpacingAnalyzer().analyze(doc_of(para("x", spacing(360, "exact"))), {});
  // For fixed spacing src holds a length in EMU and not a multiple: 360 twentieths are 18 pt, and
  // 18 × 12700 is 228600.
  EXPECT_DOUBLE_EQ(exact[0].data_as<core::LineSpacingData>()->src, 228600.0);
  // 240 is a multiple of 1.0, so with the target set to 1.0 the paragraph already fits. The same
  // value is proposed under the default target above.
  const auto custom = LineSpacingAnalyzer().analyze(doc_of(para("x", spacing(240))), StyleOptions::read(Json::parse(R"({"line_spacing": 1.0})")));
  EXPECT_TRUE(custom.empty());
}

// A number setting written as text reads the same for the preview and for saving: what the
// analysis proposes is what the formatter writes, and the preview's reading of the same text
// gives the same value or, like the analysis, none.
TEST(LineSpacingAnalyzer, text_numbers_read_alike_for_preview_and_formatter) {
  // An empty value means that both readers must refuse the text.
  struct Row {
    const char* text;
    std::optional<double> value;
  };
  // Blanks around the number, a leading plus and an exponent are accepted. Trailing letters,
  // hexadecimal, infinities, NaN, full-width digits, a decimal comma and a number too large for a
  // double are refused, so a reader swapped for one with looser parsing, such as strtod, would
  // fail here.
  const Row rows[] = {
      {"12.7", 12.7}, {" 1.5 ", 1.5}, {"+2", 2.0},        {"1e1", 10.0},       {"1.5x", std::nullopt},
      {"", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
      {"１２", std::nullopt}, {"12,7", std::nullopt}, {"1e999", std::nullopt},
  };
  // The paragraph is at 1.00, far from the default 1.15 and from each accepted value in the table.
  // An accepted setting therefore gives one proposal, and a silent fallback to the default would
  // show up as one too.
  const auto doc = doc_of(para("本文", spacing(240)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Json given = Json::object();
    // Assigned as a string, so the setting arrives as JSON text and not as a number.
    given["line_spacing"] = row.text;
    const StyleOptions options = StyleOptions::read(given);
    // The fallback -1.0 is no value in the table, so getting it back means the preview could not
    // read the text.
    const double preview = core::_safe_float(core::AnyValue(row.text), -1.0);
    if (!row.value) {
      EXPECT_EQ(preview, -1.0);
      EXPECT_TRUE(LineSpacingAnalyzer().analyze(doc, options).empty());
      EXPECT_FALSE(options.usable("line_spacing"));
      continue;
    }
    EXPECT_DOUBLE_EQ(preview, *row.value);
    const auto found = LineSpacingAnalyzer().analyze(doc, options);
    ASSERT_EQ(found.size(), 1u);
    // Applies the proposals to a model of the document, which gives the spacing the formatter
    // would leave in paragraph 0, to be compared with the preview's reading.
    const auto saved = formatting::apply_candidates_virtually(doc, found);
    ASSERT_TRUE(saved[0].line_spacing);
    EXPECT_DOUBLE_EQ(*saved[0].line_spacing, *row.value);
  }
}

TEST(MarginAnalyzer, only_under_another_policy_one_per_section) {
  // A w:sectPr inside a paragraph's properties closes a section, and the one at the end of the
  // body describes the last section. The document thus has two sections, of which the first states
  // no margins.
  const auto doc = doc_of(para("a", "<w:sectPr/>") +
                          "<w:sectPr><w:pgMar w:top=\"1985\" w:right=\"1701\" w:bottom=\"1701\" w:left=\"1701\"/></w:sectPr>");
  // The default policy and an explicit "keep_current" behave alike: margins are left as they are.
  EXPECT_TRUE(MarginAnalyzer().analyze(doc, {}).empty());
  EXPECT_TRUE(MarginAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"margin_policy": "keep_current"})"))).empty());
  const auto found = MarginAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"margin_policy": "standard"})")));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "margin:0");
  // A margin belongs to a section and not to a paragraph, so the index is -1. Code that looks up
  // the paragraph of a proposal has to test for document level first.
  EXPECT_EQ(found[0].paragraph_index, -1);
  EXPECT_TRUE(found[0].is_document_level());
  EXPECT_EQ(found[0].before_text, "セクション1 余白");
  EXPECT_EQ(found[0].after_text, "セクション1 余白（推奨値に統一）");
  EXPECT_EQ(found[0].reason, "余白ポリシー: standard");
  // Margins the section does not state are reported as null, which keeps them apart from a margin
  // of zero.
  EXPECT_EQ(core::extra_json(found[0]).dump(),
            R"({"section_index":0,"current":{"top":null,"bottom":null,"left":null,"right":null}})");
  // Margins are converted from twips to EMU at 635 each: 1985 × 635 = 1260475 and 1701 × 635 =
  // 1080135.
  EXPECT_EQ(core::extra_json(found[1])["current"].dump(),
            R"({"top":1260475,"bottom":1080135,"left":1080135,"right":1080135})");
}

TEST(IndentAnalyzer, majority_of_explicit_body_indents_first_value_wins_ties) {
  const std::string i420 = "<w:ind w:left=\"420\"/>";
  const std::string i0 = "<w:ind w:left=\"0\"/>";
  // Six body paragraphs state an indent, three at 0 and three at 420. The tie goes to 0, the first
  // met, so paragraphs 1, 2 and 4 are proposed. The article heading, the paragraph holding only an
  // ideographic space, and the last one without an indent neither vote nor get a proposal.
  const auto doc = doc_of(para("本文一。", i0) + para("本文二。", i420) + para("本文三。", i420) + para("本文四。", i0) +
                          para("本文五。", i420) + para("本文六。", i0) + para("第1条（目的）", "<w:ind w:left=\"840\"/>") +
                          para("\u3000", "<w:ind w:left=\"840\"/>") + para("本文七。"));
  const auto found = IndentAnalyzer().analyze(doc, {});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].id, "indent:1");
  EXPECT_EQ(found[1].id, "indent:2");
  EXPECT_EQ(found[2].id, "indent:4");
  EXPECT_EQ(found[0].reason, "インデントを多数派値に揃える");
  // 420 twips × 635 = 266700 EMU. The target 0 is a real value that the document stated, not a
  // sign that no target was found.
  EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"target_emu":0,"src_emu":266700})");
  EXPECT_TRUE(IndentAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"indent_policy": "none"})"))).empty());
  // With no explicit indent anywhere there is no majority to align to, so nothing is proposed.
  EXPECT_TRUE(IndentAnalyzer().analyze(doc_of(para("本文")), {}).empty());
}

// Indents carry structure: each level is unified with itself, and what is placed apart keeps its place.
TEST(IndentAnalyzer, unifies_within_one_structural_level) {
  auto ind = [](int twips) { return "<w:ind w:left=\"" + std::to_string(twips) + "\"/>"; };
  struct Row {
    const char* name;
    std::string body;
    // The target is part of the expected text because the levels of one document can have
    // different targets, which the id alone would not show.
    std::vector<std::string> expected;  // id:target twips
  };
  // Each row starts with this title, so the paragraph under test after it is counted from index 1.
  const std::string title = para("業務委託契約書", "<w:jc w:val=\"center\"/>");
  // In the first row the clause at 6 joins the body at 0, while the items at 420 stay. In the
  // second, the item at 4 goes to 420 and the sub-item at 6 to 840, each by two votes to one. In
  // the last row the date and signature lines at 2940 number four against two body lines at 0, so
  // counting them would pull the body over to 2940.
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
    const auto found = IndentAnalyzer().analyze(doc_of(row.body), {});
    std::vector<std::string> got;
    // Dividing the EMU target by 635 turns it back into the twips the rows are written in.
    for (const auto& c : found) got.push_back(c.id + ":" + std::to_string(c.target_indent_emu() / 635));
    EXPECT_EQ(got, row.expected);
  }
}

TEST(ArticleHeaderAnalyzer, recognises_headings_and_respects_explicit_bold) {
  const std::string bold = "<w:r><w:rPr><w:b/></w:rPr><w:t>第1条</w:t></w:r>";
  const std::string plain_title = "<w:r><w:t>（目的）</w:t></w:r>";
  const std::string bold_title = "<w:r><w:rPr><w:b/></w:rPr><w:t>（目的）</w:t></w:r>";
  // A blank run that is not bold. It must not make a heading look partly plain when all its
  // visible text is bold.
  const std::string blank = "<w:r><w:t xml:space=\"preserve\">\u3000</w:t></w:r>";
  // The reason tells the two outcomes apart: this one when the whole paragraph is a heading, the
  // next one when a heading is followed by body text in the same paragraph and only the heading
  // part is to become bold.
  const std::string whole = "条見出しを太字化（表記はそのまま）";
  const std::string head = "条見出しを太字化（本文はそのまま）";
  struct Row {
    const char* name;
    std::string body;
    std::string reason;  // empty: nothing proposed
  };
  // A number followed by a particle or a clause number, as in 第5条の or 第1条第1項, is a citation and no
  // heading, and blanks left by pasting change neither verdict. Only bold set on the run itself
  // counts as already bold: bold from a style, w:val "0" or a value that is no on/off value still
  // leads to a proposal. Where body text follows, it is enough that the heading part is bold.
  const Row rows[] = {
      {"ideographic space and full-width digit", para("\u3000第３条（目的）"), whole},
      {"kanji numeral", para("第十二条"), whole},
      {"title without brackets", para("第3条　業務遂行"), whole},
      {"blanks inside, as pasted text has them", para("第 3 条"), whole},
      {"blanks inside, with a title", para("第 1 条 使用許諾"), whole},
      {"blanks inside, full-width", para("第　１　条（委託料）"), whole},
      {"deleted article", para("第3条　削除"), whole},
      {"deleted articles", para("第3条及び第4条　削除"), whole},
      {"deleted range", para("第10条から第12条まで　削除"), whole},
      // In statute notation the number alone is the heading, 削除 its text.
      {"deleted article, statute notation", para("第五百七十一条　削除"), head},
      {"citation with a clause", para("第２２条第1項に定める義務を負う。"), ""},
      {"citation with a clause, cut by pasting", para("第 22 条 第 1 項に定める義務を負う。"), ""},
      {"citation of a provision", para("第5条の規定により"), ""},
      {"citation as subject", para("第3条に定める義務を負う。"), ""},
      {"citation with a bracketed phrase", para("第19条（前号に掲げる規定を除く。）の規定は、適用しない。"), ""},
      {"branch number", para("第3条の2（再委託）"), whole},
      {"body in the same paragraph", para("第1条　甲は、乙に対し業務を委託する。"), head},
      {"statute style", para("第一条　この法律は、労働契約に関する基本的事項を定める。"), head},
      {"title, then the body", para("第1条（目的）本契約は、業務の委託について定める。"), head},
      {"heading bold, body after it not",
       "<w:p>" + bold + "<w:r><w:t>　甲は、乙に対し業務を委託する。</w:t></w:r></w:p>", ""},
      {"bold heading with its title, body in a run of its own",
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第1条（目的）</w:t></w:r><w:r><w:t>本契約は、</w:t></w:r></w:p>", ""},
      {"number bold, title without brackets not",
       "<w:p>" + bold + "<w:r><w:t>　業務遂行</w:t></w:r></w:p>", whole},
      {"heading inside an insertion", "<w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>第2条</w:t></w:r></w:ins></w:p>",
       whole},
      {"bold heading inside a hyperlink", "<w:p><w:hyperlink w:anchor=\"a\">" + bold + "</w:hyperlink></w:p>", ""},
      {"bold value that is no on/off value", "<w:p><w:r><w:rPr><w:b w:val=\"bogus\"/></w:rPr><w:t>第1条</w:t></w:r></w:p>",
       whole},
      {"supplementary article", para("附則第1条"), ""},
      {"clause", para("第1項"), ""},
      {"empty", para(""), ""},
      {"all visible runs bold, blank run not", "<w:p>" + bold + blank + bold_title + "</w:p>", ""},
      {"number bold, title not", "<w:p>" + bold + plain_title + "</w:p>", whole},
      {"bold switched off", "<w:p><w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>第1条</w:t></w:r></w:p>", whole},
      {"bold only by style", "<w:p><w:pPr><w:pStyle w:val=\"Heading\"/></w:pPr><w:r><w:t>第1条</w:t></w:r></w:p>", whole},
      {"chapter", para("第1章　総則"), "章見出しを太字化（表記はそのまま）"},
      {"chapter, pasted", para("第 2 章 委託業務"), "章見出しを太字化（表記はそのまま）"},
      {"section", para("第二節　売買"), "節見出しを太字化（表記はそのまま）"},
      {"sub-section", para("第一款　総則"), "款見出しを太字化（表記はそのまま）"},
      {"part", para("第三編　債権"), "編見出しを太字化（表記はそのまま）"},
      {"supplementary provisions", para("附　則"), "附則の見出しを太字化（表記はそのまま）"},
      {"supplementary provisions of an amending law", para("附　則　（平成二四年八月一〇日法律第五六号）　抄"),
       "附則の見出しを太字化（表記はそのまま）"},
      {"bold chapter", "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第1章　総則</w:t></w:r></w:p>", ""},
      {"chapter cited in a sentence", para("第2章の規定は、この契約に適用する。"), ""},
      {"body sentence", para("甲は、乙に対し業務を委託する。"), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = ArticleHeaderAnalyzer().analyze(doc_of(row.body), {});
    // Each row is one paragraph, so there is at most one proposal, and the assertion keeps
    // found[0] from being read when there is none.
    ASSERT_EQ(found.size(), row.reason.empty() ? 0u : 1u);
    if (!found.empty()) {
      EXPECT_EQ(found[0].id, "article:0");
      EXPECT_EQ(found[0].reason, row.reason);
      // The same data is expected for articles, chapters and supplementary provisions alike; only
      // the reason differs between them.
      EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"article_style":"keep_notation"})");
    }
  }
}

// A caption standing alone heads the article (or the clause of 附則) after it; over a
// signature block or at the end it heads nothing.
TEST(ArticleHeaderAnalyzer, captions_are_proposed_where_they_head_text) {
  // Captions have a reason of their own, which separates them from an article heading proposed in
  // the same document.
  const std::string caption = "条の見出し（括弧書き）を太字化（表記はそのまま）";
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::string> ids;
  };
  // A caption is judged by the text after it, with empty paragraphs skipped, and its neighbour is
  // judged separately: in the first row both are proposed, in the second only the caption, as 第二条
  // is already bold. In the last row （ＧＨＱ） is followed by plain text and passed over, while （ＤＸ推進）
  // at 4 stands before 第3条 at 5 and is proposed with it, so Latin letters mixed with Japanese do
  // not rule a caption out.
  const Row rows[] = {
      {"before its article", para("（目的）") + para("第一条　この法律は、…を目的とする。"), {"article:0", "article:1"}},
      {"before a bold article, an empty line between",
       para("（定義）") + para("") + "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第二条</w:t></w:r><w:r><w:t>　この法律において、</w:t></w:r></w:p>",
       {"article:0"}},
      {"in 附則, before its clause", para("（施行期日）") + para("１　この法律は、公布の日から施行する。"), {"article:0"}},
      {"over a signature block", para("（甲）") + para("住所　東京都千代田区") + para("名称　株式会社甲"), {}},
      {"at the end", para("本契約の成立を証する。") + para("（以下余白）"), {}},
      {"already bold", "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>（目的）</w:t></w:r></w:p>" + para("第一条　この法律は、"),
       {"article:1"}},
      {"a bracketed sentence is no caption", para("（本条は、甲乙協議の上定める。）") + para("第2条　甲は、"), {"article:1"}},
      {"a bracketed remark or name in Latin letters is no caption",
       para("(Signature page follows)") + para("IN WITNESS WHEREOF, the undersigned have executed this Safe.") +
           para("（ＧＨＱ）") + para("占領下の記録である。") + para("（ＤＸ推進）") + para("第3条　甲は、"),
       {"article:4", "article:5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = ArticleHeaderAnalyzer().analyze(doc_of(row.body), {});
    std::vector<std::string> ids;
    for (const auto& c : found) ids.push_back(c.id);
    EXPECT_EQ(ids, row.ids);
    for (const auto& c : found) {
      // The full-width bracket takes three bytes in UTF-8, hence the length 3. Only proposals
      // whose text begins with it are captions.
      if (c.before_text.view().substr(0, 3) == "（") {
        EXPECT_EQ(c.reason, caption);
      }
    }
  }
}

}  // namespace
}  // namespace pactline::analyzers
