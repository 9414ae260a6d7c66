/*
 * Checks which runs FontAnalyzer and FontSizeAnalyzer propose to change, and the exact ids,
 * reasons and extra data of those proposals. Small helpers build WordprocessingML as strings,
 * doc_of turns them into a document, and analyze is run on it with options read from JSON. Most of
 * the cases sit in tables of rows, each holding a body and the proposals expected from it in
 * document order. Ids carry zero-based paragraph and run positions, so adding or moving a run or
 * paragraph in a body shifts the expected ids.
 */
#include "app/services/analyzers/font_analyzer.h"
#include "app/services/analyzers/font_size_analyzer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using testing::doc_of;
using Json = nlohmann::ordered_json;

// Both strings go into the markup as they are, so a text with "&" or "<" would have to be escaped
// by the caller. The default text is a single visible character, which keeps the run from counting
// as empty.
std::string run(std::string_view rpr, std::string_view text = "文") {
  return "<w:r><w:rPr>" + std::string(rpr) + "</w:rPr><w:t>" + std::string(text) + "</w:t></w:r>";
}
// Names the face in w:ascii alone. With no w:eastAsia beside it, a Japanese face given this way
// competes with Century for the one target, as the first test relies on.
std::string ascii(std::string_view f) { return "<w:rFonts w:ascii=\"" + std::string(f) + "\"/>"; }

TEST(FontAnalyzer, majority_by_runs_with_ties_to_the_first_met) {
  // Two fonts named by three runs each: Century comes first and wins.
  const auto doc = doc_of("<w:p>" + run(ascii("Century")) + run(ascii("ＭＳ 明朝")) + run(ascii("ＭＳ 明朝")) +
                          "</w:p><w:p>" + run(ascii("Century")) + run(ascii("Century")) + run(ascii("ＭＳ 明朝")) +
                          "<w:r><w:t>no font</w:t></w:r></w:p>");
  // Each font has three votes, and the run without a font gives none. The tie goes to Century, met
  // in the first run, so the three ＭＳ 明朝 runs are the ones proposed.
  const auto found = FontAnalyzer().analyze(doc, StyleOptions());
  ASSERT_EQ(found.size(), 3u);
  // The id is "font:" with the paragraph and the run, both counted from zero: "font:1:2" is the
  // third run of the second paragraph. The fontless run at 1:3 gets no proposal.
  EXPECT_EQ(found[0].id, "font:0:1");
  EXPECT_EQ(found[1].id, "font:0:2");
  EXPECT_EQ(found[2].id, "font:1:2");
  EXPECT_EQ(found[0].reason, "ＭＳ 明朝 → Century に統一");
  // Comparing the dumped text also fixes the key order and shows that no East Asian keys are
  // written when only the w:ascii name changes.
  EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"target_font":"Century","src_font":"ＭＳ 明朝"})");
  EXPECT_EQ(found[0].before_text, "文");
  EXPECT_EQ(found[0].run_index, 1);
}

TEST(FontAnalyzer, effective_name_prefers_ascii_then_east_asia) {
  const auto doc = doc_of(
      "<w:p>" + run("<w:rFonts w:ascii=\"Century\" w:eastAsia=\"ＭＳ 明朝\"/>") +
      run("<w:rFonts w:eastAsia=\"ＭＳ 明朝\" w:hAnsi=\"Arial\"/>") + run("<w:rFonts w:hAnsi=\"Arial\"/>") +
      run("<w:b/>") + "<w:r><w:t>x</w:t></w:r>" + run("<w:rFonts w:ascii=\"\" w:eastAsia=\"\"/>") + "</w:p>");
  // The runs cover the lookup order: w:ascii wins over w:eastAsia, which wins over w:hAnsi. The
  // last three have no name to give: properties without w:rFonts, no properties at all, and
  // attributes that are present but empty, which count as absent.
  const auto runs = doc.paragraph(0).runs();
  EXPECT_EQ(FontAnalyzer::_effective_font_name(runs[0]), "Century");
  EXPECT_EQ(FontAnalyzer::_effective_font_name(runs[1]), "ＭＳ 明朝");
  EXPECT_EQ(FontAnalyzer::_effective_font_name(runs[2]), "Arial");
  EXPECT_FALSE(FontAnalyzer::_effective_font_name(runs[3]));
  EXPECT_FALSE(FontAnalyzer::_effective_font_name(runs[4]));
  EXPECT_FALSE(FontAnalyzer::_effective_font_name(runs[5]));
}

TEST(FontAnalyzer, exact_names_empty_runs_and_no_fonts) {
  const auto none = doc_of("<w:p><w:r><w:t>a</w:t></w:r></w:p>");
  EXPECT_TRUE(FontAnalyzer().analyze(none, StyleOptions()).empty());
  // Full-width and half-width spellings differ; an empty run is still proposed.
  const auto doc = doc_of("<w:p>" + run(ascii("ＭＳ 明朝")) + run(ascii("ＭＳ 明朝")) + run(ascii("MS 明朝"), "") +
                          run(ascii("ms 明朝")) + "</w:p>");
  // An unfamiliar font_policy does not switch the analysis off. The full-width spelling has two
  // votes against one for each other spelling, so the runs at 2 and 3 are proposed; names are
  // compared without folding width or case.
  const auto found = FontAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"font_policy": "other"})")));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].before_text, "");
  EXPECT_EQ(found[0].after_text, "");
  EXPECT_EQ(core::extra_json(found[1])["src_font"], "ms 明朝");
}

// Gives w:ascii and w:hAnsi the same Latin face and w:eastAsia its own, so a row can vary one
// script while the other stays equal to its target.
std::string fonts(std::string_view east_asia, std::string_view latin) {
  return "<w:rFonts w:ascii=\"" + std::string(latin) + "\" w:hAnsi=\"" + std::string(latin) + "\" w:eastAsia=\"" +
         std::string(east_asia) + "\"/>";
}

// Word keeps a Latin and an East Asian face per run; each is unified among its own kind.
TEST(FontAnalyzer, unifies_each_script_to_its_own_target) {
  struct Expected {
    std::string id;
    std::string reason;
    std::string extra;
  };
  // The options field is JSON text, "{}" standing for the defaults. An empty expected list means
  // the analyzer must propose nothing.
  struct Row {
    const char* name;
    std::string body;
    std::string options;
    std::vector<Expected> expected;
  };
  const std::string mincho = run(fonts("ＭＳ 明朝", "Century"));
  // Three equal runs fix both majorities, ＭＳ 明朝 for East Asian and Century for Latin, at three
  // votes to one. The odd run appended after them is therefore at index 3, hence "font:0:3".
  const std::string three = mincho + mincho + mincho;
  // In the extra data, target_font and src_font are present in every proposal and are empty when
  // the Latin face stays, while the East Asian keys appear only when that face changes. In the
  // settings row, latin_font moves the three Century runs to Arial; the refused east_asia_font
  // falls back to the majority, so only the 游明朝 run at 3 changes its East Asian face.
  const std::vector<Row> rows = {
      {"a run whose East Asian face alone differs",
       "<w:p>" + three + run(fonts("ＭＳ ゴシック", "Century")) + "</w:p>", "{}",
       {{"font:0:3", "和文 ＭＳ ゴシック → ＭＳ 明朝 に統一",
         R"({"target_font":"","src_font":"","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"ＭＳ ゴシック"})"}}},
      {"a run whose Latin face alone differs", "<w:p>" + three + run(fonts("ＭＳ 明朝", "ＭＳ 明朝")) + "</w:p>", "{}",
       {{"font:0:3", "欧文 ＭＳ 明朝 → Century に統一", R"({"target_font":"Century","src_font":"ＭＳ 明朝"})"}}},
      {"both faces differ: each goes to its own target, Century never into w:eastAsia",
       "<w:p>" + three + run(fonts("ＭＳ ゴシック", "Arial")) + "</w:p>", "{}",
       {{"font:0:3", "和文 ＭＳ ゴシック → ＭＳ 明朝、欧文 Arial → Century に統一",
         R"({"target_font":"Century","src_font":"Arial","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"ＭＳ ゴシック"})"}}},
      {"one face named in all three attributes reads as one change",
       "<w:p>" + run(fonts("ＭＳ 明朝", "ＭＳ 明朝")) + run(fonts("ＭＳ 明朝", "ＭＳ 明朝")) +
           run(fonts("游明朝", "游明朝")) + "</w:p>",
       "{}",
       {{"font:0:2", "游明朝 → ＭＳ 明朝 に統一",
         R"({"target_font":"ＭＳ 明朝","src_font":"游明朝","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"游明朝"})"}}},
      {"a Latin face in w:eastAsia is never the East Asian target, however many runs name it",
       "<w:p>" + run(fonts("Century", "Century")) + run(fonts("Century", "Century")) + mincho + "</w:p>", "{}",
       {{"font:0:0", "和文 Century → ＭＳ 明朝 に統一",
         R"({"target_font":"","src_font":"","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"Century"})"},
        {"font:0:1", "和文 Century → ＭＳ 明朝 に統一",
         R"({"target_font":"","src_font":"","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"Century"})"}}},
      {"symbol faces and private-use characters keep their face and do not vote",
       "<w:p>" + run(fonts("ＭＳ ゴシック", "Century")) + run(ascii("Symbol"), "\xEF\x82\xB7") +
           run(ascii("Symbol"), "\xEF\x82\xB7") + run(fonts("Wingdings", "Wingdings"), "x") +
           run(fonts("ＭＳ 明朝", "Century"), "\xEF\x82\xB7") + "</w:p>",
       "{}", {}},
      {"the settings name the targets; a Latin face set as 和文フォント is not taken",
       "<w:p>" + three + run(fonts("游明朝", "Arial")) + "</w:p>",
       R"({"east_asia_font": "Century", "latin_font": "Arial"})",
       {{"font:0:0", "欧文 Century → Arial に統一", R"({"target_font":"Arial","src_font":"Century"})"},
        {"font:0:1", "欧文 Century → Arial に統一", R"({"target_font":"Arial","src_font":"Century"})"},
        {"font:0:2", "欧文 Century → Arial に統一", R"({"target_font":"Arial","src_font":"Century"})"},
        {"font:0:3", "和文 游明朝 → ＭＳ 明朝 に統一",
         R"({"target_font":"","src_font":"","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"游明朝"})"}}},
      {"an East Asian face set that no run names yet",
       "<w:p>" + mincho + "</w:p>", R"({"east_asia_font": "游明朝"})",
       {{"font:0:0", "和文 ＭＳ 明朝 → 游明朝 に統一",
         R"({"target_font":"","src_font":"","target_east_asia_font":"游明朝","src_east_asia_font":"ＭＳ 明朝"})"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto doc = doc_of(row.body);
    const auto found = FontAnalyzer().analyze(doc, StyleOptions::read(Json::parse(row.options)));
    // Must stop the row on a mismatch, because the loop below indexes row.expected by the position
    // in found.
    ASSERT_EQ(found.size(), row.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].id, row.expected[i].id);
      EXPECT_EQ(found[i].reason, row.expected[i].reason);
      EXPECT_EQ(core::extra_json(found[i]).dump(), row.expected[i].extra);
    }
  }
}

TEST(FontSizeAnalyzer, explicit_sizes_other_than_the_target) {
  // A sentence: a short line alone would read as the title, which keeps its size.
  const auto doc = doc_of("<w:p>" + run("<w:sz w:val=\"21\"/>", "本文。") + run("<w:sz w:val=\"24\"/>") +
                          "<w:r><w:t>no size</w:t></w:r>" + run("<w:sz w:val=\"20\"/>") + "</w:p>");
  // w:sz counts half points: 21 is 10.5 pt, the default target, 24 is 12 pt and 20 is 10 pt. The
  // run at index 2 has no size of its own and is left to inherit.
  const auto found = FontSizeAnalyzer().analyze(doc, StyleOptions());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "size:0:1");
  EXPECT_EQ(found[0].reason, "12.0pt → 10.5pt に統一");
  EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"target_pt":10.5,"src_pt":12.0})");
  EXPECT_EQ(found[1].reason, "10.0pt → 10.5pt に統一");

  // A target that is no multiple of half a point equals no run size.
  const auto odd = FontSizeAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"font_size": 10.3})")));
  // 10.3 pt would be 20.6 half points, so all three sized runs differ from it, the 10.5 pt one
  // included.
  EXPECT_EQ(odd.size(), 3u);
  EXPECT_EQ(odd[0].reason, "10.5pt → 10.3pt に統一");
  // A number written as text is still read: 12 pt matches the run with w:sz 24 and leaves the
  // other two. Text that is no number, as in the next check, proposes nothing instead of falling
  // back to the default size.
  EXPECT_EQ(FontSizeAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"font_size": "12"})"))).size(), 2u);
  EXPECT_TRUE(FontSizeAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"font_size": "large"})"))).empty());
}

// The body size is for body text: the title, divisions and headings in a size of their own keep it.
TEST(FontSizeAnalyzer, headings_in_a_size_of_their_own_keep_it) {
  // Builds a paragraph of one run with an explicit size in half points. The schema wants w:pPr as
  // the first child of w:p, so it is added ahead of the run.
  auto sized = [](std::string_view text, int half_points, std::string_view ppr = "") {
    std::string p = "<w:p>";
    if (!ppr.empty()) p += "<w:pPr>" + std::string(ppr) + "</w:pPr>";
    return p + "<w:r><w:rPr><w:sz w:val=\"" + std::to_string(half_points) + "\"/></w:rPr><w:t>" + std::string(text) +
           "</w:t></w:r></w:p>";
  };
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::string> expected;  // ids
  };
  // 21 half points is the default 10.5 pt, so this paragraph is not proposed itself and shows what
  // size the body text around it has.
  const std::string body = sized("本契約は、甲乙間の取引に適用する。", 21);
  // In the first row the chapters and the caption at 12 pt keep their size, while paragraph 8, a
  // numbered clause, is body text and is proposed. In the third row the headings are 11 pt like
  // the text under them, so that size is not their own and paragraphs 2 to 7 all go. In the
  // fourth, the caption at 7 is 11 pt while the other caption is 10.5 pt, so it alone is proposed.
  const std::vector<Row> rows = {
      {"a 14 pt title and 12 pt chapters over 10.5 pt body text",
       sized("業務委託契約書", 28) + sized("第1章　総則", 24) + sized("第1条（目的）", 21) + body + body +
           sized("第2章　業務", 24) + sized("（業務の内容）", 24) + body + sized("２　乙は、協力する。", 24) + body,
       {"size:8:0"}},
      {"one body paragraph set apart in another size does not decide",
       sized("業務委託契約書", 28) + sized("第1章　総則", 24) + sized("本契約は、定める。", 28) + body,
       {"size:2:0"}},
      {"headings in the size of the stretch they head are unified with it",
       sized("業務委託契約書", 28) + body + sized("第2章　業務", 22) + sized("（目的）", 22) +
           sized("本契約は、定める。", 22) + sized("２　乙は、協力する。", 22) + sized("附　則", 22) + sized("（施行期日）", 22),
       {"size:2:0", "size:3:0", "size:4:0", "size:5:0", "size:6:0", "size:7:0"}},
      {"a heading apart from the headings of its kind is unified, even where no body text follows",
       sized("業務委託契約書", 28) + sized("第1章　総則", 24) + body + sized("第2章　業務", 24) + body +
           sized("（目的）", 21) + sized("第3条　本契約は、定める。", 21) + sized("（検討）", 22) +
           sized("第4条　甲は、検討する。", 21),
       {"size:7:0"}},
      {"a heading in the target size has nothing to keep: its stray run is unified",
       sized("第1条（目的）", 21) + body +
           "<w:p><w:r><w:rPr><w:sz w:val=\"21\"/></w:rPr><w:t>第２条</w:t></w:r>"
           "<w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>（個人情報の取扱い）</w:t></w:r></w:p>" +
           sized("乙は、個人情報を適切に取り扱う。", 22) + body,
       {"size:2:1", "size:3:0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = FontSizeAnalyzer().analyze(doc_of(row.body), StyleOptions());
    std::vector<std::string> got;
    for (const auto& c : found) got.push_back(c.id);
    // Comparing whole id lists checks the order as well as the members, and a failure prints both.
    EXPECT_EQ(got, row.expected);
  }
}

// A size Word refuses would be written into every run with a size of its own (w:sz="0",
// "10000"): such a target proposes nothing, and the setting's problem is named with the range.
TEST(FontSizeAnalyzer, a_target_outside_what_word_accepts_proposes_nothing) {
  // The run is 12 pt, which none of the sizes below equals. A usable target would give one
  // proposal, so an empty result shows that the size was refused and not that it matched.
  const auto doc = doc_of("<w:p>" + run("<w:sz w:val=\"24\"/>", "本契約は、甲乙間の取引に適用する。") + "</w:p>");
  for (const char* size : {"0", "0.5", "-3", "1638.5", "5000", "1e308", "\"0\""}) {
    SCOPED_TRACE(size);
    // The size is spliced in as raw JSON: the plain entries become numbers, and the one with its
    // own quotes becomes a string, which must meet the same range check.
    const auto options = StyleOptions::read(Json::parse(std::string(R"({"font_size": )") + size + "}"));
    EXPECT_TRUE(FontSizeAnalyzer().analyze(doc, options).empty());
    ASSERT_EQ(options.problems.size(), 1u);
    EXPECT_NE(options.problems[0].message.find("「font_size」は 1〜1638 ポイント"), std::string::npos)
        << options.problems[0].message;
  }
  // Both ends of the range are accepted, as 1638 passes here while 1638.5 is refused above.
  for (const char* size : {"1", "10.5", "1638"}) {
    EXPECT_TRUE(StyleOptions::read(Json::parse(std::string(R"({"font_size": )") + size + "}")).problems.empty())
        << size;
  }
  EXPECT_EQ(FontSizeAnalyzer().analyze(doc, StyleOptions::read(Json::parse(R"({"font_size": 1638})"))).size(), 1u);
}

}  // namespace
}  // namespace pactline::analyzers
