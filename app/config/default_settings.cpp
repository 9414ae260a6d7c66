/*
 * Builds the rule table, the preview tables and the default settings map, each once on its first
 * call as a function-local static, and hands out const references to them. The default map takes
 * its rule switches from the rule table, so a rule added there is on by default without a second
 * edit. Code that wants to change the defaults works on the copy from get_default_settings.
 */
#include "app/config/default_settings.h"

#include "app/config/style_options.h"
#include "app/core/candidate_kinds.h"

namespace pactline::config {

const std::vector<std::pair<std::string, std::string>>& RULE_LABELS() {
  static const std::vector<std::pair<std::string, std::string>> labels = [] {
    // The kinds' rules where their rows place them.
    std::vector<std::pair<std::string, std::string>> out(core::CANDIDATE_KIND_COUNT);
    for (const core::CandidateKind& k : core::CANDIDATE_KINDS) {
      // The position indexes the vector unchecked, so it must lie below CANDIDATE_KIND_COUNT; two
      // kinds with one position would overwrite each other and leave an empty pair elsewhere.
      out[k.rule_position] = {std::string(k.rule_key), std::string(k.rule_label)};
    }
    // Rules without a kind of their own.
    out.emplace_back("bullet_format", "箇条書き整形");
    out.emplace_back("signature_layout", "署名欄レイアウト");
    return out;
  }();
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
    Json s = Json::object();
    s["output_dir"] = "";
    s["preview_mode"] = "word_like";
    s["preview_zoom"] = 100;
    s["auto_open_output"] = true;
    s["enabled_rules"] = std::move(rules);
    s["style_options"] = StyleOptions().to_json();
    return s;
  }();
  return defaults;
}

Json get_default_settings() { return DEFAULT_SETTINGS(); }

}  // namespace pactline::config
