#include "cli/candidate_json.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "cli/json_text.h"
#include "cli/object_line.h"
#include "tests/support/generated_contract.h"
#include "tests/support/mixed_texts.h"

namespace pactline::cli {
namespace {

using core::CandidateType;
using core::FormattingCandidate;

// The same candidate as a JSON tree, as the library dumps it.
Json tree_of(const FormattingCandidate& c) {
  Json j = Json::object();
  j["id"] = c.id;
  j["candidate_type"] = std::string(core::to_value(c.candidate_type));
  j["paragraph_index"] = c.paragraph_index;
  j["run_index"] = c.run_index;
  j["before_text"] = c.before_text.view();
  j["after_text"] = c.after_text.view();
  j["enabled"] = c.enabled;
  j["reason"] = c.reason.view();
  j["color"] = c.color();
  j["formatter_key"] = c.formatter_key();
  j["confidence"] = c.confidence;
  j["extra"] = core::extra_json(c);
  return j;
}

void expect_written_as_dumped(const FormattingCandidate& c) {
  std::string written;
  append_candidate_json(written, c);
  EXPECT_EQ(written, dump(tree_of(c))) << c.id;
}

TEST(CandidateJson, writes_what_the_json_library_writes_for_every_kind) {
  // A generated contract has every kind but the margins, each with its own texts and numbers.
  const auto document = docx::WordDocument::from_bytes(testing::generated_contract(20));
  auto found = analyzers::DocumentAnalyzer().analyze(document, Json::object(), Json::object());
  ASSERT_GT(found.size(), 50u);
  for (const auto& c : found) expect_written_as_dumped(c);

  // The rest by hand: every kind's data, empty and unusual values, odd text and numbers.
  std::vector<FormattingCandidate> odd;
  const auto add = [&](CandidateType type, int paragraph, int run, core::CandidateData data) {
    odd.emplace_back("odd:" + std::to_string(odd.size()), type, paragraph, run, "前\"\\\n\x01\xFF", "");
    odd.back().data = std::move(data);
    odd.back().reason = "";
    return &odd.back();
  };
  add(CandidateType::MARGIN_FIX, -1, -1, core::MarginData{3, {1440, std::nullopt, 0, -914400}});
  add(CandidateType::MARGIN_FIX, -1, -1, core::MarginData{});
  add(CandidateType::FONT_SIZE_UNIFY, 0, 7, core::FontSizeData{10.5, 0.1 + 0.2});
  add(CandidateType::LINE_SPACING, 2, -1, core::LineSpacingData{1e300, -0.0});
  add(CandidateType::INDENT_FIX, 3, -1, core::IndentData{std::numeric_limits<std::int64_t>::min(), 0});
  add(CandidateType::REMOVE_EXTRA_BREAK, 4, -1, core::BreakData{std::numeric_limits<std::size_t>::max(), "結合", ""});
  add(CandidateType::REMOVE_EMPTY_PARAGRAPH, 5, -1, core::EmptyParagraphData{0, 2});
  add(CandidateType::ARTICLE_HEADER, 6, -1, core::ArticleHeaderData{"keep_notation"});
  add(CandidateType::NORMALIZE_SPACE, 7, -1, core::SpaceData{"a b", true, "tab", {"tab", "alignment"}})->unlock();
  add(CandidateType::NORMALIZE_SPACE, 8, -1, core::SpaceData{"", false, std::nullopt, {}});
  add(CandidateType::FONT_UNIFY, 9, 0, core::FontUnifyData{"ＭＳ 明朝", ""})->enabled = false;
  add(CandidateType::FONT_UNIFY, 10, 0, std::monostate{})->unlock();
  odd.back().confidence = 0.75;
  for (const auto& c : odd) expect_written_as_dumped(c);
}

// Texts of kana, kanji and ASCII with what must be escaped, and odd or malformed bytes, set
// anywhere across the sixteen-byte blocks the plain stretches are read in.
TEST(CandidateJson, writes_any_text_as_the_json_library_does) {
  const std::array<std::string_view, 17> pieces = {
      "契", "約", "A", "\x7F", "\xEF\xBC\x91", "\xE2\x80\x9C",     // plain
      "\"", "\\", "\n", "\x01", "\xC3\xA9", "\xF0\x9F\x98\x80",  // escaped; two and four bytes
      "\xE2\x80\xA8", "\xE2\x80\xA9",                            // line and paragraph separators
      "\xED\x9F\xBF", "\xE5\x90", "\xFF"};                      // a careful lead; malformed
  testing::MixedTexts texts(pieces, 5, 56, 99);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = texts.next();
    std::string written = "x";
    append_json_string(written, text);
    ASSERT_EQ(written, "x" + dump(Json(text))) << round;
  }
}

// U+2028 and U+2029 end a line for line-based readers: both writers escape them.
TEST(JsonText, line_and_paragraph_separators_are_escaped) {
  const std::string text = "第1条\xE2\x80\xA8第2条\xE2\x80\xA9\xE2\x80\x9C";
  std::string written;
  append_json_string(written, text);
  EXPECT_EQ(written, "\"第1条\\u2028第2条\\u2029\xE2\x80\x9C\"");
  EXPECT_EQ(dump(Json(text)), written);
  EXPECT_EQ(Json::parse(written), text);
}

// A file name that is no UTF-8 is written so that its bytes come back: every malformed byte
// as the lone surrogate of that byte, the rest as any text.
TEST(JsonText, a_path_that_is_no_utf8_is_written_so_that_it_round_trips) {
  struct Case {
    std::string path;
    std::string json;
  };
  const Case cases[] = {
      {"/tmp/契約.docx", "\"/tmp/契約.docx\""},
      {"/tmp/\x8C\x5F\x96\xF1.docx", "\"/tmp/\\udc8c_\\udc96\\udcf1.docx\""},
      {"a\xE5\x90\"\xFF", "\"a\\udce5\\udc90\\\"\\udcff\""},
  };
  for (const Case& c : cases) {
    std::string written;
    append_json_path(written, c.path);
    EXPECT_EQ(written, c.json);
  }
}

}  // namespace
}  // namespace pactline::cli
