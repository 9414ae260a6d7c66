#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/config/default_settings.h"

// The settings map read once into typed fields, so that every reader agrees on it.
namespace pactline::config {

// The one rule for a switch of the settings: false, 0, "", null and an empty array or
// object are off, anything else is on. A missing switch takes its default instead.
bool is_on(const Json& value);

// Every rule of RULE_LABELS, switched on, in that order.
std::vector<std::pair<std::string, bool>> all_rules_on();

struct SettingsView {
  std::string output_dir;                  // "" = the folder of the source file
  // The one author of every tracked change; "" = the program's name with each kind's label.
  std::string revision_author;
  std::string preview_mode = "word_like";  // a value that is not text, as its JSON text
  // Read as a whole number (a fraction is cut off); anything but 90, 100 or 110, a
  // text that is no number included, counts as 100.
  int preview_zoom = 100;
  bool auto_open_output = true;
  // Every rule of RULE_LABELS with its switch: the stored keys in the stored order, then
  // the keys the map lacks, which are on (as the analysis takes them).
  std::vector<std::pair<std::string, bool>> enabled_rules = all_rules_on();
  Json style_options = Json::object();

  bool rule_on(std::string_view key) const;
  // `enabled_rules` as a map of all eleven rules to true/false, in RULE_LABELS order.
  Json enabled_rules_map() const;
  // The label of the preview mode, or "—" when the mode is not in PREVIEW_MODES.
  std::string preview_mode_label() const;
  // The labels of the rules that are on, in the order of `enabled_rules`.
  std::vector<std::string> enabled_rule_labels() const;
};

SettingsView read_settings(const Json& settings);

}  // namespace pactline::config
