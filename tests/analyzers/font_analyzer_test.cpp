#include "app/services/analyzers/font_analyzer.h"
#include "app/services/analyzers/font_size_analyzer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using testing::doc_of;

std::string run(std::string_view rpr, std::string_view text = "文") {
  return "<w:r><w:rPr>" + std::string(rpr) + "</w:rPr><w:t>" + std::string(text) + "</w:t></w:r>";
}
std::string ascii(std::string_view f) { return "<w:rFonts w:ascii=\"" + std::string(f) + "\"/>"; }

TEST(FontAnalyzer, majority_by_runs_with_ties_to_the_first_met) {
  // Two fonts named by three runs each: Century comes first and wins.
  const auto doc = doc_of("<w:p>" + run(ascii("Century")) + run(ascii("ＭＳ 明朝")) + run(ascii("ＭＳ 明朝")) +
                          "</w:p><w:p>" + run(ascii("Century")) + run(ascii("Century")) + run(ascii("ＭＳ 明朝")) +
                          "<w:r><w:t>no font</w:t></w:r></w:p>");
  const auto found = FontAnalyzer().analyze(doc, StyleOptions::object());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].id, "font:0:1");
  EXPECT_EQ(found[1].id, "font:0:2");
  EXPECT_EQ(found[2].id, "font:1:2");
  EXPECT_EQ(found[0].reason, "ＭＳ 明朝 → Century に統一");
  EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"target_font":"Century","src_font":"ＭＳ 明朝"})");
  EXPECT_EQ(found[0].before_text, "文");
  EXPECT_EQ(found[0].run_index, 1);
}

TEST(FontAnalyzer, effective_name_prefers_ascii_then_east_asia) {
  const auto doc = doc_of(
      "<w:p>" + run("<w:rFonts w:ascii=\"Century\" w:eastAsia=\"ＭＳ 明朝\"/>") +
      run("<w:rFonts w:eastAsia=\"ＭＳ 明朝\" w:hAnsi=\"Arial\"/>") + run("<w:rFonts w:hAnsi=\"Arial\"/>") +
      run("<w:b/>") + "<w:r><w:t>x</w:t></w:r>" + run("<w:rFonts w:ascii=\"\" w:eastAsia=\"\"/>") + "</w:p>");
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
  EXPECT_TRUE(FontAnalyzer().analyze(none, StyleOptions::object()).empty());
  // Full-width and half-width spellings differ; an empty run is still proposed.
  const auto doc = doc_of("<w:p>" + run(ascii("ＭＳ 明朝")) + run(ascii("ＭＳ 明朝")) + run(ascii("MS 明朝"), "") +
                          run(ascii("ms 明朝")) + "</w:p>");
  const auto found = FontAnalyzer().analyze(doc, StyleOptions::parse(R"({"font_policy": "other"})"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].before_text, "");
  EXPECT_EQ(found[0].after_text, "");
  EXPECT_EQ(core::extra_json(found[1])["src_font"], "ms 明朝");
}

TEST(FontSizeAnalyzer, explicit_sizes_other_than_the_target) {
  const auto doc = doc_of("<w:p>" + run("<w:sz w:val=\"21\"/>") + run("<w:sz w:val=\"24\"/>") +
                          "<w:r><w:t>no size</w:t></w:r>" + run("<w:sz w:val=\"20\"/>") + "</w:p>");
  const auto found = FontSizeAnalyzer().analyze(doc, StyleOptions::object());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "size:0:1");
  EXPECT_EQ(found[0].reason, "12.0pt → 10.5pt に統一");
  EXPECT_EQ(core::extra_json(found[0]).dump(), R"({"target_pt":10.5,"src_pt":12.0})");
  EXPECT_EQ(found[1].reason, "10.0pt → 10.5pt に統一");

  // A target that is no multiple of half a point equals no run size.
  const auto odd = FontSizeAnalyzer().analyze(doc, StyleOptions::parse(R"({"font_size": 10.3})"));
  EXPECT_EQ(odd.size(), 3u);
  EXPECT_EQ(odd[0].reason, "10.5pt → 10.3pt に統一");
  EXPECT_EQ(FontSizeAnalyzer().analyze(doc, StyleOptions::parse(R"({"font_size": "12"})")).size(), 2u);
  EXPECT_THROW(FontSizeAnalyzer().analyze(doc, StyleOptions::parse(R"({"font_size": "large"})")),
               std::invalid_argument);
}

// A size Word refuses would be written into every run with a size of its own (w:sz="0",
// "10000"): such a target proposes nothing, and the setting's problem is named with the range.
TEST(FontSizeAnalyzer, a_target_outside_what_word_accepts_proposes_nothing) {
  const auto doc = doc_of("<w:p>" + run("<w:sz w:val=\"24\"/>") + "</w:p>");
  for (const char* size : {"0", "0.5", "-3", "1638.5", "5000", "1e308", "\"0\""}) {
    SCOPED_TRACE(size);
    const auto options = StyleOptions::parse(std::string(R"({"font_size": )") + size + "}");
    EXPECT_THROW(FontSizeAnalyzer().analyze(doc, options), std::invalid_argument);
    const auto problem = font_size_problem(options);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("「font_size」は 1〜1638 ポイント"), std::string::npos) << *problem;
  }
  for (const char* size : {"1", "10.5", "1638", "\"large\""}) {
    EXPECT_EQ(font_size_problem(StyleOptions::parse(std::string(R"({"font_size": )") + size + "}")), std::nullopt)
        << size;
  }
  EXPECT_EQ(FontSizeAnalyzer().analyze(doc, StyleOptions::parse(R"({"font_size": 1638})")).size(), 1u);
}

}  // namespace
}  // namespace pactline::analyzers
