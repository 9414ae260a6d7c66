/*
 * Checks two lookups: font_script sorts a font name into East Asian, Latin or symbol, and
 * has_private_use finds private use characters in UTF-8 text. Both are table tests on plain
 * strings.
 */
#include "app/core/font_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pactline::core {
namespace {

TEST(FontScript, tells_east_asian_latin_and_symbol_faces_by_name) {
  struct Row {
    std::string name;
    FontScript expected;
  };
  // The word Gothic alone must not decide: MS PGothic is East Asian, Century Gothic and Franklin
  // Gothic Book are Latin. Case is ignored, and an empty name falls to Latin.
  const std::vector<Row> rows = {
      {"ＭＳ 明朝", FontScript::EAST_ASIAN},      {"ＭＳ ゴシック", FontScript::EAST_ASIAN},
      {"游明朝", FontScript::EAST_ASIAN},         {"HG丸ｺﾞｼｯｸM-PRO", FontScript::EAST_ASIAN},
      {"MS Mincho", FontScript::EAST_ASIAN},      {"ms pgothic", FontScript::EAST_ASIAN},
      {"Yu Gothic UI", FontScript::EAST_ASIAN},   {"Meiryo", FontScript::EAST_ASIAN},
      {"Noto Serif CJK JP", FontScript::EAST_ASIAN}, {"SimSun", FontScript::EAST_ASIAN},
      {"Century", FontScript::LATIN},             {"Century Gothic", FontScript::LATIN},
      {"Arial", FontScript::LATIN},               {"Times New Roman", FontScript::LATIN},
      {"Franklin Gothic Book", FontScript::LATIN}, {"", FontScript::LATIN},
      {"Symbol", FontScript::SYMBOL},             {"Wingdings 2", FontScript::SYMBOL},
      {"Webdings", FontScript::SYMBOL},           {"Segoe UI Symbol", FontScript::SYMBOL},
      {"ZapfDingbats", FontScript::SYMBOL},       {"Marlett", FontScript::SYMBOL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(font_script(row.name), row.expected);
  }
}

TEST(FontScript, private_use_characters_in_utf8) {
  struct Row {
    const char* name;
    std::string text;
    bool expected;
  };
  // The rows sit on the borders of U+E000 to U+F8FF, with U+F900 just outside. Full-width ＭＳ
  // starts with the same byte EF as U+F0B7, so the lead byte alone cannot settle it. Plane 15
  // needs four bytes, as the emoji does, but is private.
  const std::vector<Row> rows = {
      {"bullet U+F0B7", "\xEF\x82\xB7", true},
      {"first U+E000 after text", "甲\xEE\x80\x80", true},
      {"last U+F8FF", "\xEF\xA3\xBF", true},
      {"compatibility ideograph U+F900 is no private use", "\xEF\xA4\x80", false},
      {"full-width ＭＳ", "ＭＳ", false},
      {"plane 15", "\xF3\xB0\x80\x80", true},
      {"emoji U+1F600", "\xF0\x9F\x98\x80", false},
      {"plain text", "第1条　本契約は", false},
      {"empty", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(has_private_use(row.text), row.expected);
  }
}

}  // namespace
}  // namespace pactline::core
