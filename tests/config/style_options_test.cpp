/*
 * Checks how the style options are read from the settings' JSON and written back. Reading never
 * gives up as a whole in these cases: each option is converted on its own, and one that fails
 * keeps its default and adds a problem with its key and a Japanese message. The tests go from the
 * defaults through accepted values to refused ones, and end with how several problems are joined
 * and long values shortened.
 */
#include "app/config/style_options.h"

#include <gtest/gtest.h>

#include "app/config/default_settings.h"

namespace pactline::config {
namespace {

// The defaults the analysis works to are those the settings file is written with.
TEST(StyleOptions, the_defaults_are_the_default_settings) {
  // Two sources hold the same defaults, the members of StyleOptions and the settings table; a
  // change to just one of them fails here.
  const Json& stored = DEFAULT_SETTINGS()["style_options"];
  EXPECT_EQ(StyleOptions().to_json(), stored);
  const StyleOptions read = StyleOptions::read(stored);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.to_json(), stored);
  // Null, an empty object, a number and an array hold no options to read, so they give plain
  // defaults and no problem.
  for (const Json& none : {Json(), Json::object(), Json(5), Json::array({1})}) {
    const StyleOptions r = StyleOptions::read(none);
    EXPECT_TRUE(r.problems.empty()) << none.dump();
    EXPECT_EQ(r.to_json(), stored) << none.dump();
  }
}

TEST(StyleOptions, values_that_read_are_taken_as_given) {
  // Numbers may come as text, policy names are not checked against a list, an empty text is kept,
  // and an unknown key such as house_option is passed over without a problem.
  const StyleOptions r = StyleOptions::read(Json::parse(R"({
      "font_policy": "other", "east_asia_font": "游明朝", "latin_font": "Century", "font_size": "12",
      "line_spacing": true, "margin_policy": "standard", "article_style": "", "indent_policy": "none",
      "space_normalize_policy": "all", "house_option": [1, 2]})"));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.font_policy, "other");
  EXPECT_EQ(r.east_asia_font, "游明朝");
  EXPECT_EQ(r.latin_font, "Century");
  EXPECT_DOUBLE_EQ(r.font_size, 12.0);
  EXPECT_DOUBLE_EQ(r.line_spacing, 1.0);  // a switch reads as 1 or 0
  EXPECT_EQ(r.margin_policy, "standard");
  EXPECT_EQ(r.article_style, "");
  EXPECT_EQ(r.indent_policy, "none");
  EXPECT_EQ(r.space_normalize_policy, "all");
  // Spaces around the digits are allowed, and 1638 is the largest size still in range.
  EXPECT_DOUBLE_EQ(StyleOptions::read(Json::parse(R"({"font_size": " 1638 "})")).font_size, 1638.0);
  // Zero is accepted for line_spacing, while the rows below refuse it for font_size.
  EXPECT_DOUBLE_EQ(StyleOptions::read(Json::parse(R"({"line_spacing": 0.0})")).line_spacing, 0.0);
}

// Each value that cannot be used is named in Japanese with what was given; that option keeps
// its default and is marked unusable, the others are read on.
TEST(StyleOptions, a_bad_value_is_named_and_leaves_only_its_own_option_unusable) {
  struct Row {
    const char* options;
    const char* key;
    const char* message;
  };
  // Numeric options can fail in two ways, not a number or out of range; text options fail on any
  // other type. The message shows the value as JSON, so "large" keeps its quotes, but a text that
  // did read as a number is shown as that number: "2000" appears as 2000.
  const Row rows[] = {
      {R"({"font_size": "large"})", "font_size", "設定「font_size」は数値で指定してください（指定値: \"large\"）。"},
      {R"({"font_size": null})", "font_size", "設定「font_size」は数値で指定してください（指定値: null）。"},
      {R"({"font_size": [12]})", "font_size", "設定「font_size」は数値で指定してください（指定値: [12]）。"},
      {R"({"font_size": 0})", "font_size", "設定「font_size」は 1〜1638 ポイントの範囲で指定してください（指定値: 0）。"},
      {R"({"font_size": "2000"})", "font_size",
       "設定「font_size」は 1〜1638 ポイントの範囲で指定してください（指定値: 2000）。"},
      {R"({"line_spacing": "1.5倍"})", "line_spacing", "設定「line_spacing」は数値で指定してください（指定値: \"1.5倍\"）。"},
      {R"({"line_spacing": {}})", "line_spacing", "設定「line_spacing」は数値で指定してください（指定値: {}）。"},
      {R"({"font_policy": 1})", "font_policy", "設定「font_policy」は文字列で指定してください（指定値: 1）。"},
      {R"({"east_asia_font": false})", "east_asia_font", "設定「east_asia_font」は文字列で指定してください（指定値: false）。"},
      {R"({"latin_font": ["Century"]})", "latin_font", "設定「latin_font」は文字列で指定してください（指定値: [\"Century\"]）。"},
      {R"({"margin_policy": null})", "margin_policy", "設定「margin_policy」は文字列で指定してください（指定値: null）。"},
      {R"({"article_style": 3})", "article_style", "設定「article_style」は文字列で指定してください（指定値: 3）。"},
      {R"({"indent_policy": true})", "indent_policy", "設定「indent_policy」は文字列で指定してください（指定値: true）。"},
      {R"({"space_normalize_policy": 0})", "space_normalize_policy",
       "設定「space_normalize_policy」は文字列で指定してください（指定値: 0）。"},
  };
  const StyleOptions defaults;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    Json given = Json::parse(row.options);
    // Puts a good latin_font beside the bad value, to show that reading goes on. The row that
    // tests latin_font itself keeps its own bad one.
    given["latin_font"] = given.value("latin_font", Json("Century"));
    const StyleOptions r = StyleOptions::read(given);
    // An assert, because the next lines index the first problem.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].key, row.key);
    EXPECT_EQ(r.problems[0].message, row.message);
    EXPECT_FALSE(r.usable(row.key));
    // Asks about a different option from the one under test: line_spacing when the row is about
    // font_size, otherwise font_size.
    EXPECT_TRUE(r.usable(row.key == std::string("font_size") ? "line_spacing" : "font_size"));
    // Usable tells a refused value from a default that was given on purpose; the value alone
    // cannot, since both read the same.
    EXPECT_EQ(r.to_json()[row.key], defaults.to_json()[row.key]);
    if (row.key != std::string("latin_font")) {
      EXPECT_EQ(r.latin_font, "Century");  // the rest is read on
    }
  }
}

TEST(StyleOptions, every_problem_is_told_and_a_long_value_is_cut_whole) {
  const StyleOptions r =
      StyleOptions::read(Json::parse(R"({"font_size": "big", "margin_policy": 1, "line_spacing": "x"})"));
  ASSERT_EQ(r.problems.size(), 3u);
  // The problems do not follow the order of the input, which gives margin_policy before
  // line_spacing. The separator stands between messages only, with none at the end.
  EXPECT_EQ(problem_text(r, " / "),
            "設定「font_size」は数値で指定してください（指定値: \"big\"）。 / "
            "設定「line_spacing」は数値で指定してください（指定値: \"x\"）。 / "
            "設定「margin_policy」は文字列で指定してください（指定値: 1）。");
  // With no problems the text is empty, so a caller can test it directly.
  EXPECT_EQ(problem_text(StyleOptions(), "\n"), "");

  Json long_value = Json::object();
  std::string text;
  // The value is 120 bytes long.
  for (int i = 0; i < 40; ++i) text += "大";  // three bytes each: the cut falls inside one
  long_value["font_size"] = text;
  const std::string message = StyleOptions::read(long_value).problems.at(0).message;
  EXPECT_NE(message.find("（指定値: \"大大"), std::string::npos) << message;
  // The ellipsis directly after a whole 大 shows both that the value was cut and that no partial
  // character was left; the closing quote is cut off with the rest.
  EXPECT_NE(message.find("大…）。"), std::string::npos) << message;
  // The size is in bytes, and each Japanese character in the message takes three.
  EXPECT_LT(message.size(), 200u);
}

}  // namespace
}  // namespace pactline::config
