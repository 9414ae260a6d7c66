#include "app/config/default_settings.h"

namespace pactline::config {

const std::vector<std::pair<std::string, std::string>>& RULE_LABELS() {
  static const std::vector<std::pair<std::string, std::string>> labels = {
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
  return labels;
}

const std::vector<std::pair<std::string, std::string>>& PREVIEW_MODES() {
  static const std::vector<std::pair<std::string, std::string>> modes = {
      {"word_like", "Word風プレビュー（A4イメージ）"},
      {"text_only", "テキストのみ簡易プレビュー"},
  };
  return modes;
}

const std::vector<std::pair<int, std::string>>& PREVIEW_ZOOM_CHOICES() {
  static const std::vector<std::pair<int, std::string>> choices = {
      {90, "90% (やや小さめ)"},
      {100, "100% (標準)"},
      {110, "110% (やや大きめ)"},
  };
  return choices;
}

const Json& DEFAULT_SETTINGS() {
  static const Json defaults = [] {
    Json rules = Json::object();
    for (const auto& [key, label] : RULE_LABELS()) rules[key] = true;
    Json style = Json::object();
    style["font_policy"] = "majority";
    style["font_size"] = 10.5;
    style["line_spacing"] = 1.15;
    style["margin_policy"] = "keep_current";
    style["article_style"] = "keep_notation";
    style["indent_policy"] = "majority";
    style["space_normalize_policy"] = "safe";
    Json s = Json::object();
    s["output_dir"] = "";
    s["preview_mode"] = "word_like";
    s["preview_zoom"] = 100;
    s["auto_open_output"] = true;
    s["enabled_rules"] = std::move(rules);
    s["style_options"] = std::move(style);
    return s;
  }();
  return defaults;
}

Json get_default_settings() { return DEFAULT_SETTINGS(); }

}  // namespace pactline::config
