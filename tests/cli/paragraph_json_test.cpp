/*
 * Checks the hand-written paragraph writer against the JSON library by requiring the same bytes
 * from both. Each sample paragraph is turned into a tree by tree_of and dumped, then compared with
 * what append_paragraph_json appends to an empty string. The samples gather the inputs where two
 * writers would most easily differ: escapes, broken UTF-8, unset fields and extreme numbers.
 */
#include "cli/paragraph_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/object_line.h"
#include "tests/support/run_specs.h"

namespace pactline::cli {
namespace {

using core::CandidateType;
using core::ParagraphStyle;
using core::RunStyle;

// The same paragraph as a JSON tree, as the library dumps it.
Json tree_of(const ParagraphStyle& p) {
  Json j = Json::object();
  j["text"] = p.text;
  Json runs = Json::array();
  for (const auto& r : p.runs) {
    Json run = Json::object();
    run["text"] = p.text_of(r);
    // An unset optional becomes a default Json, which is null, so the key stays in the object.
    run["font_name"] = r.font_name ? Json(*r.font_name) : Json();
    run["size_pt"] = r.size_pt ? Json(*r.size_pt) : Json();
    run["bold"] = r.bold ? Json(*r.bold) : Json();
    runs.push_back(std::move(run));
  }
  j["runs"] = std::move(runs);
  j["line_spacing"] = p.line_spacing ? Json(*p.line_spacing) : Json();
  j["left_indent_emu"] = p.left_indent_emu ? Json(*p.left_indent_emu) : Json();
  j["is_article_header"] = p.is_article_header;
  j["is_empty"] = p.is_empty;
  std::vector<std::string> kinds;
  for (CandidateType t : p.modification_types) kinds.emplace_back(core::to_value(t));
  // The kinds are compared in alphabetical order of their names: the second sample gives break,
  // font, heading and expects article_header, font_unify, remove_extra_break.
  std::sort(kinds.begin(), kinds.end());
  j["modification_types"] = kinds;
  return j;
}

TEST(ParagraphJson, writes_what_the_json_library_writes) {
  std::string controls;
  // Added one by one because the first is NUL, which would end a C string.
  for (char c = 0; c < 0x20; ++c) controls += c;
  controls += "\"\\/\x7F";
  struct Case {
    const char* name;
    ParagraphStyle paragraph;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  {
    ParagraphStyle p;
    testing::set_runs(p, {{"第1条（目的）", "ＭＳ 明朝", 10.5, true},
                          {"　本契約は、甲乙間の取引を定める。", std::nullopt, 12.0, false},
                          {"", "Century", std::nullopt, std::nullopt}});
    p.line_spacing = 1.15;
    p.left_indent_emu = 457200;
    p.is_article_header = true;
    p.modification_types = {CandidateType::REMOVE_EXTRA_BREAK, CandidateType::FONT_UNIFY, CandidateType::ARTICLE_HEADER};
    cases.push_back({"Japanese runs, every field set", p});
  }
  {
    ParagraphStyle p;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so a writer that rounds to fewer digits fails
    // here.
    testing::set_runs(p, {{controls, controls, 0.1 + 0.2, std::nullopt}});
    p.line_spacing = 190500.0;  // a fixed height in EMU
    p.left_indent_emu = -360000;
    p.is_empty = true;
    cases.push_back({"control characters, quotes and a long fraction", p});
  }
  {
    ParagraphStyle p;
    // FF never occurs in UTF-8, and E3 81 is a three-byte character without its last byte.
    p.text = "bad \xFF byte \xE3\x81 cut";
    // C0 80 is an overlong form of NUL, which UTF-8 forbids.
    p.add_run("\xC0\x80", RunStyle(0, 0, "ok", 1e-7, true));
    p.line_spacing = 1e300;
    cases.push_back({"invalid UTF-8 replaced", p});
  }
  {
    ParagraphStyle p;
    testing::set_runs(p, {{"a", std::nullopt, -0.0, std::nullopt}, {"b", std::nullopt, 0.0, std::nullopt},
                          {"c", std::nullopt, std::numeric_limits<double>::quiet_NaN(), std::nullopt}});
    // JSON has no infinity or NaN; the library writes null for both.
    p.line_spacing = std::numeric_limits<double>::infinity();
    // This value has no positive counterpart in 64 bits, so digits cannot be made by simply
    // negating it.
    p.left_indent_emu = std::numeric_limits<std::int64_t>::min();
    cases.push_back({"signed zeros, a NaN, an infinity and the least integer", p});
  }
  // Twice over: numbers written once are looked up the second time.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& row : cases) {
      SCOPED_TRACE(row.name);
      std::string written;
      append_paragraph_json(written, row.paragraph);
      EXPECT_EQ(written, dump(tree_of(row.paragraph)));
    }
  }
}

}  // namespace
}  // namespace pactline::cli
