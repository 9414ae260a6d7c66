/*
 * Checks how loosely typed settings JSON is turned into a view with fixed types. Each case builds
 * a Json value, often with wrong types or missing keys, passes it to read_settings() and looks at
 * the resulting fields and labels. Odd input is expected to give a fallback and not an exception.
 */
#include "app/config/settings_view.h"

#include <gtest/gtest.h>

namespace pactline::config {
namespace {

TEST(SettingsView, one_rule_for_every_switch) {
  struct Row {
    Json value;
    bool on;
  };
  // Zero, null, the empty text and empty containers are off, other values are on. The text "no" is
  // therefore on, because its content is not interpreted.
  const Row rows[] = {{true, true},  {false, false}, {0, false},     {1, true},         {0.0, false}, {nullptr, false},
                      {"", false},   {"no", true},   {Json::array(), false}, {Json::object(), false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value.dump());
    EXPECT_EQ(is_on(row.value), row.on);
    // The same value goes into a top-level switch and into a rule, so that both follow is_on() and
    // cannot drift apart.
    Json settings = get_default_settings();
    settings["auto_open_output"] = row.value;
    settings["enabled_rules"]["margin_fix"] = row.value;
    const SettingsView view = read_settings(settings);
    EXPECT_EQ(view.auto_open_output, row.on);
    EXPECT_EQ(view.rule_on("margin_fix"), row.on);
    EXPECT_EQ(view.enabled_rules_map()["margin_fix"], row.on);
  }
  Json settings = get_default_settings();
  settings.erase("auto_open_output");
  EXPECT_TRUE(read_settings(settings).auto_open_output);  // missing takes the default
}

// Stored rules come first in their stored order, then the missing ones in default order, switched
// on. Here two known rules are stored and nine are added, which makes 11, and the unknown
// house_rule is dropped.
TEST(SettingsView, rules_keep_the_stored_order_and_a_missing_rule_is_on) {
  const Json settings = Json::parse(R"({"enabled_rules": {"line_spacing": 0, "house_rule": true, "font_unify": true}})");
  const SettingsView view = read_settings(settings);
  ASSERT_EQ(view.enabled_rules.size(), 11u);
  EXPECT_EQ(view.enabled_rules[0], (std::pair<std::string, bool>{"line_spacing", false}));
  EXPECT_EQ(view.enabled_rules[1].first, "font_unify");
  EXPECT_EQ(view.enabled_rules[2].first, "font_size_unify");
  EXPECT_TRUE(view.rule_on("signature_layout"));
  const auto labels = view.enabled_rule_labels();
  // Ten labels remain of 11 rules because the stored 0 turns line_spacing off.
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels.front(), "フォント統一");
  const Json map = view.enabled_rules_map();
  ASSERT_EQ(map.size(), 11u);
  // The map does not follow the stored order: it opens with font_unify although line_spacing leads
  // the list.
  EXPECT_EQ(map.begin().key(), "font_unify");
  EXPECT_EQ(map["line_spacing"], false);

  // Not a map at all: every rule runs, so every rule is listed as on.
  EXPECT_EQ(read_settings(Json::parse(R"({"enabled_rules": null})")).enabled_rule_labels().size(), 11u);
}

TEST(SettingsView, texts_and_numbers_with_their_fallbacks) {
  // A fraction is cut off and not rounded, so 90.7 becomes 90, and numeric text is read as a
  // number. Values that give no accepted zoom fall back to 100, among them 95 and true.
  for (const auto& [value, zoom] : std::vector<std::pair<Json, int>>{
           {95, 100}, {110, 110}, {90.7, 90}, {"110", 110}, {"abc", 100}, {0, 100}, {nullptr, 100}, {true, 100}}) {
    Json s = Json::object();
    s["preview_zoom"] = value;
    EXPECT_EQ(read_settings(s).preview_zoom, zoom) << value.dump();
  }
  const SettingsView defaults = read_settings(get_default_settings());
  EXPECT_EQ(defaults.output_dir, "");
  EXPECT_EQ(defaults.preview_mode_label(), "Word風プレビュー（A4イメージ）");
  EXPECT_EQ(defaults.style_options, DEFAULT_SETTINGS()["style_options"]);
  // Each field has its own fallback: a number as the folder gives an empty text, a number as the
  // mode is kept as text but has only a dash for a label, and a list as the style options becomes
  // an empty object.
  const SettingsView odd = read_settings(Json::parse(R"({"output_dir": 3, "preview_mode": 1, "style_options": []})"));
  EXPECT_EQ(odd.output_dir, "");
  EXPECT_EQ(odd.preview_mode, "1");
  EXPECT_EQ(odd.preview_mode_label(), "—");
  EXPECT_EQ(odd.style_options, Json::object());
  // Even a root that is not an object yields the defaults.
  EXPECT_EQ(read_settings(Json::array()).preview_mode, "word_like");
}

}  // namespace
}  // namespace pactline::config
