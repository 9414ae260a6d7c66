/*
 * Exercises the settings store against real files in temporary folders, along with the parser and
 * the display tables. The usual path is to write a file, load it, and then look at three things:
 * the merged data, the first-run flag or load problem, and the bytes left on disk. Together the
 * tests fix when the store may write: loading creates a missing file, but leaves an existing one
 * alone even if it cannot be used, and saving writes the current data. Defaults fill whatever a
 * loaded file or a replacement leaves out.
 */
#include "app/config/settings_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace pactline::config {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Compared byte for byte, so key order, the two-space indent, 10.5 and 1.15 as written and the
// missing final newline all count. Any change to the defaults has to be made here too.
constexpr const char* DEFAULT_FILE = R"({
  "output_dir": "",
  "preview_mode": "word_like",
  "preview_zoom": 100,
  "auto_open_output": true,
  "enabled_rules": {
    "font_unify": true,
    "font_size_unify": true,
    "line_spacing": true,
    "margin_fix": true,
    "article_header": true,
    "indent_fix": true,
    "remove_extra_space": true,
    "remove_extra_break": true,
    "remove_empty_paragraph": true,
    "bullet_format": true,
    "signature_layout": true
  },
  "style_options": {
    "font_policy": "majority",
    "east_asia_font": "",
    "latin_font": "",
    "font_size": 10.5,
    "line_spacing": 1.15,
    "margin_policy": "keep_current",
    "article_style": "keep_notation",
    "indent_policy": "majority",
    "space_normalize_policy": "safe"
  }
})";

// The folder "sub" does not exist in a new TempDir, so a store given this path has to create it
// before it can write.
std::string settings_file(const TempDir& dir) { return file_utils::path_string(dir.path() / "sub" / "settings.json"); }

TEST(SettingsManager, missing_file_is_a_first_run_and_writes_the_defaults_byte_for_byte) {
  TempDir dir;
  SettingsManager store(settings_file(dir));
  // The flag is set by load, not by the constructor, so it says nothing until load has run.
  EXPECT_FALSE(store.is_first_run());
  store.load();
  EXPECT_TRUE(store.is_first_run());
  EXPECT_EQ(testing::read_bytes(settings_file(dir)), DEFAULT_FILE);
  EXPECT_EQ(store.data(), DEFAULT_SETTINGS());
}

TEST(SettingsManager, japanese_and_backslashes_written_readably) {
  TempDir dir;
  SettingsManager store(settings_file(dir));
  // The C++ literal holds single backslashes: the value is C:\契約\出力.
  store.set("output_dir", "C:\\契約\\出力");
  store.save();
  const std::string text = testing::read_bytes(settings_file(dir));
  // In a raw string both backslashes are real characters, so this looks for the JSON escape of
  // each single one.
  EXPECT_NE(text.find(R"("output_dir": "C:\\契約\\出力")"), std::string::npos) << text;
  // Searches for a backslash followed by u, the start of a numeric escape; Japanese has to stand
  // in the file as plain UTF-8.
  EXPECT_EQ(text.find("\\u"), std::string::npos);
  EXPECT_NE(text.back(), '\n');
}

TEST(SettingsManager, empty_object_loads_as_defaults_and_is_not_rewritten) {
  TempDir dir;
  const std::string path = dir.write("settings.json", "{}");
  SettingsManager store(path);
  store.load();
  EXPECT_FALSE(store.is_first_run());
  EXPECT_EQ(store.data(), DEFAULT_SETTINGS());
  // Filling in defaults happens in memory only; the two bytes stay until something calls save.
  EXPECT_EQ(testing::read_bytes(path), "{}");
}

TEST(SettingsManager, merge_fills_partial_maps_and_keeps_unknown_keys_after_the_defaults) {
  TempDir dir;
  // The unknown key stands first in the file, and both maps are partial, so order and filling are
  // tested together.
  const std::string path = dir.write(
      "settings.json",
      R"({"extra_key": [1, 2], "enabled_rules": {"font_unify": false},
          "style_options": {"house_rule": "x", "font_size": 12}})");
  SettingsManager store(path);
  store.load();
  const Json& rules = store.data()["enabled_rules"];
  EXPECT_EQ(rules.size(), 11u);
  EXPECT_FALSE(rules["font_unify"].get<bool>());
  int on = 0;
  for (const auto& [key, value] : rules.items()) on += value.get<bool>() ? 1 : 0;
  // All 11 default rules are on and the file turns one off, which leaves 10.
  EXPECT_EQ(on, 10);
  const Json& style = store.data()["style_options"];
  // Nine default options plus house_rule; font_size replaces a default and adds nothing.
  EXPECT_EQ(style.size(), 10u);
  EXPECT_EQ(style.items().begin().key(), "font_policy");
  // Known keys keep the order of the defaults and unknown ones follow, inside a map as well as at
  // the top level.
  EXPECT_EQ(std::prev(style.end()).key(), "house_rule");
  EXPECT_EQ(style["font_size"], 12);
  EXPECT_EQ(std::prev(store.data().end()).key(), "extra_key");
  store.save();
  const std::string saved = testing::read_bytes(path);
  // The saved text has to show the same order as the data, with extra_key moved behind the
  // defaults.
  EXPECT_LT(saved.find("\"style_options\""), saved.find("\"extra_key\""));
}

TEST(SettingsManager, broken_json_is_a_first_run_and_leaves_the_file) {
  // Broken text, an empty file and a file with nothing but a byte order mark are treated alike.
  for (const std::string& content : {std::string("{not json"), std::string(""), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(content);
    TempDir dir;
    const std::string path = dir.write("settings.json", content);
    SettingsManager store(path);
    store.load();
    EXPECT_TRUE(store.is_first_run());
    EXPECT_EQ(store.data(), DEFAULT_SETTINGS());
    // A first run writes defaults only where no file exists; here the user's text could still be
    // repaired by hand, so it must survive.
    EXPECT_EQ(testing::read_bytes(path), content);
  }
}

TEST(SettingsManager, nesting_beyond_the_cap_is_unusable_and_leaves_the_file) {
  TempDir dir;
  fs::create_directories(dir.path() / "sub");
  // Far deeper than the stack allows for a recursive copy; brackets inside texts do not count.
  const std::string deep = "{\"x\":" + std::string(150000, '[') + std::string(150000, ']') + "}";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // load reads it.
  std::ofstream(settings_file(dir), std::ios::binary) << deep;
  SettingsManager store(settings_file(dir));
  store.load();
  EXPECT_TRUE(store.is_first_run());
  EXPECT_EQ(store.data(), DEFAULT_SETTINGS());
  EXPECT_EQ(testing::read_bytes(settings_file(dir)), deep);

  struct Row {
    std::string text;
    bool usable;
  };
  // The outer object counts as one level: MAX_SETTINGS_DEPTH - 1 arrays inside it just reach the
  // cap, and one more exceeds it. In the third row the escaped quote does not end the text, so the
  // brace after it must not count either.
  const Row rows[] = {
      {"{\"a\":" + std::string(MAX_SETTINGS_DEPTH - 1, '[') + std::string(MAX_SETTINGS_DEPTH - 1, ']') + "}", true},
      {"{\"a\":" + std::string(MAX_SETTINGS_DEPTH, '[') + std::string(MAX_SETTINGS_DEPTH, ']') + "}", false},
      {"{\"a\":\"" + std::string(1000, '[') + "\\\"{\"}", true},
      {"\xEF\xBB\xBF{}", true},
      {"{", false},
  };
  for (const Row& row : rows) {
    // Cut to 20 bytes, since the rows can be long runs of brackets.
    SCOPED_TRACE(row.text.substr(0, 20));
    EXPECT_EQ(parse_settings_text(row.text).has_value(), row.usable);
  }
}

TEST(SettingsManager, a_byte_order_mark_is_skipped_and_not_written_back) {
  TempDir dir;
  const std::string path = dir.write("settings.json", "\xEF\xBB\xBF{\"auto_open_output\": false}");
  SettingsManager store(path);
  store.load();
  EXPECT_FALSE(store.is_first_run());
  EXPECT_EQ(store.get("auto_open_output"), false);
  // Equal sizes show that the mark did not become part of the key: a misread key would have been
  // kept as an extra one.
  EXPECT_EQ(store.data().size(), DEFAULT_SETTINGS().size());
  store.save();
  EXPECT_EQ(testing::read_bytes(path).front(), '{');
}

// A file the user wrote in another encoding or shape loads as the defaults with a message,
// and stays byte for byte as it was: only saving settings writes it.
TEST(SettingsManager, non_object_or_non_utf8_is_reported_and_never_written) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {"array", "[1, 2]", "JSON オブジェクトではありません"},
      {"latin1", "{\"output_dir\": \"\xE9\"}", "UTF-8 として読めません"},
      // Shift_JIS of {"output_dir": "契約"}, as an editor set to the system encoding saves it.
      {"shift_jis", "{\"output_dir\": \"\x8C\x5F\x96\xF1\"}", "UTF-8 として読めません"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write(std::string(c.name) + ".json", c.text);
    SettingsManager store(path);
    // An unusable file must not stop the program from starting, so the reason is kept in
    // load_problem instead of being thrown.
    EXPECT_NO_THROW(store.load()) << c.name;
    // Unlike broken JSON, these cases are not a first run; the message is what tells them apart
    // from a good file.
    EXPECT_FALSE(store.is_first_run()) << c.name;
    EXPECT_EQ(store.data(), DEFAULT_SETTINGS()) << c.name;
    EXPECT_NE(store.load_problem().find(c.problem), std::string::npos) << c.name << ": " << store.load_problem();
    EXPECT_EQ(testing::read_bytes(path), c.text) << c.name;
  }
  SettingsManager good(dir.write("good.json", "{}"));
  good.load();
  EXPECT_EQ(good.load_problem(), "");
}

TEST(SettingsManager, update_merges_maps_set_and_replace_swap_values) {
  TempDir dir;
  SettingsManager store(settings_file(dir));
  // Works without a load: the store already holds the defaults after construction.
  store.update(Json::parse(R"({"enabled_rules": {"margin_fix": false}, "preview_zoom": 110})"));
  EXPECT_EQ(store.data()["enabled_rules"].size(), 11u);
  EXPECT_FALSE(store.data()["enabled_rules"]["margin_fix"].get<bool>());
  EXPECT_EQ(store.get("preview_zoom"), 110);

  // Where update merges into a map, set swaps the whole value, so the other ten rules are gone.
  store.set("enabled_rules", Json::parse(R"({"margin_fix": false})"));
  EXPECT_EQ(store.data()["enabled_rules"].size(), 1u);

  // Replace builds on the defaults, not on the current data: enabled_rules had shrunk to one entry
  // and is back at 11 below.
  store.replace(Json::parse(R"({"output_dir": "D:/out"})"));
  EXPECT_EQ(store.get("output_dir"), "D:/out");
  EXPECT_EQ(store.data()["style_options"], DEFAULT_SETTINGS()["style_options"]);
  EXPECT_EQ(store.data()["enabled_rules"].size(), 11u);
  EXPECT_EQ(store.get("missing", "fallback"), "fallback");
  // Without a fallback a missing key gives null and does not throw.
  EXPECT_TRUE(store.get("missing").is_null());
}

TEST(SettingsManager, defaults_are_never_changed_through_a_copy) {
  Json copy = get_default_settings();
  copy["enabled_rules"]["font_unify"] = false;
  EXPECT_TRUE(DEFAULT_SETTINGS()["enabled_rules"]["font_unify"].get<bool>());
}

TEST(SettingsManager, save_into_an_unwritable_place_raises) {
  TempDir dir;
  // An ordinary file stands where the folder would have to be, so creating the path fails whatever
  // the user's permissions are.
  const std::string blocker = dir.write("file", "x");
  SettingsManager store(file_utils::path_string(fs::path(blocker) / "settings.json"));
  EXPECT_THROW(store.save(), std::exception);
  SettingsManager first_run(file_utils::path_string(fs::path(blocker) / "settings.json"));
  // Load throws here too, because a missing file makes it write the defaults.
  EXPECT_THROW(first_run.load(), std::exception);
}

TEST(DisplayTables, rules_modes_and_zoom_in_order) {
  // A vector of pairs, not a map, so that the order of the rules is compared as well as their
  // labels.
  const std::vector<std::pair<std::string, std::string>> rules = {
      {"font_unify", "フォント統一"},
      {"font_size_unify", "フォントサイズ統一"},
      {"line_spacing", "行間統一"},
      {"margin_fix", "余白調整"},
      {"article_header", "条見出し整形"},
      {"indent_fix", "インデント整理"},
      {"remove_extra_space", "空白整理（連続空白）"},
      {"remove_extra_break", "不要改行整理"},
      {"remove_empty_paragraph", "空段落整理"},
      {"bullet_format", "箇条書き整形"},
      {"signature_layout", "署名欄レイアウト"},
  };
  EXPECT_EQ(RULE_LABELS(), rules);
  EXPECT_EQ(PREVIEW_MODES()[0].second, "Word風プレビュー（A4イメージ）");
  EXPECT_EQ(PREVIEW_ZOOM_CHOICES()[2].second, "110% (やや大きめ)");
}

}  // namespace
}  // namespace pactline::config
