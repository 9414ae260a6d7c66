/*
 * Turns the loosely typed settings map into a SettingsView, replacing missing or unusable values
 * with defaults instead of reporting them. read_settings does the conversion once; the view's
 * methods then answer from the typed fields and look labels up in the shared tables. Rule switches
 * pass through is_on, and a rule with no switch counts as on throughout.
 */
#include "app/config/settings_view.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pactline::config {

bool is_on(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  return !value.empty();
}

namespace {

int preview_zoom_from(const Json& settings) {
  const auto it = settings.find("preview_zoom");
  if (it == settings.end() || it->is_null()) return 100;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_boolean()) {
    value = it->get<bool>() ? 1 : 0;
  } else if (it->is_string()) {
    try {
      std::size_t used = 0;
      const std::string& s = it->get_ref<const std::string&>();
      // An empty text leaves both `used` and the size at 0, passes the next check as value 0 and
      // ends as 100 by the final choice.
      value = s.empty() ? 0 : std::stod(s, &used);
      // std::stod stops at the first character it cannot use, so "90%" reads 2 of 3 bytes and is
      // refused, while "90.5" is read whole and gives 90.
      if (used != s.size()) return 100;
    } catch (...) {
      return 100;
    }
  } else {
    return 100;
  }
  // std::stod also accepts "nan" and "inf", which are no zoom.
  if (!std::isfinite(value)) return 100;
  const double whole = std::trunc(value);
  // The cast happens only for the three listed values, so a huge number cannot overflow the int:
  // 110.9 gives 110, 89.9 gives 89 and so 100.
  return (whole == 90 || whole == 100 || whole == 110) ? static_cast<int>(whole) : 100;
}

bool is_rule_key(const std::string& key) {
  for (const auto& [rule, label] : RULE_LABELS()) {
    if (rule == key) return true;
  }
  return false;
}

}  // namespace

std::vector<std::pair<std::string, bool>> all_rules_on() {
  std::vector<std::pair<std::string, bool>> rules;
  for (const auto& [rule, label] : RULE_LABELS()) rules.emplace_back(rule, true);
  return rules;
}

SettingsView read_settings(const Json& settings) {
  SettingsView view;
  if (!settings.is_object()) return view;
  // The field starts with every rule on. It is emptied only after the early return, so settings
  // that are no object keep that full list, while a real map puts its stored keys first.
  view.enabled_rules.clear();
  if (auto it = settings.find("revision_author"); it != settings.end() && it->is_string()) {
    view.revision_author = it->get<std::string>();
  }
  if (auto it = settings.find("output_dir"); it != settings.end() && it->is_string()) {
    view.output_dir = it->get<std::string>();
  }
  if (auto it = settings.find("preview_mode"); it != settings.end()) {
    view.preview_mode = it->is_string() ? it->get<std::string>() : it->dump();
  }
  view.preview_zoom = preview_zoom_from(settings);
  if (auto it = settings.find("auto_open_output"); it != settings.end()) view.auto_open_output = is_on(*it);
  if (auto rules = settings.find("enabled_rules"); rules != settings.end() && rules->is_object()) {
    for (const auto& [key, value] : rules->items()) {
      // Keys outside RULE_LABELS are dropped here, which keeps the list to known rules.
      if (is_rule_key(key)) view.enabled_rules.emplace_back(key, is_on(value));
    }
  }
  // A rule the map lacks is on, as the analysis takes it.
  for (const auto& [rule, label] : RULE_LABELS()) {
    // With only "signature_layout" stored as false, that entry stays first and off, and the other
    // rules follow as on. The init-capture is there because C++17 lambdas cannot capture a
    // structured binding directly.
    const bool stored = std::any_of(view.enabled_rules.begin(), view.enabled_rules.end(),
                                    [&key = rule](const auto& entry) { return entry.first == key; });
    if (!stored) view.enabled_rules.emplace_back(rule, true);
  }
  // Kept as raw JSON; its members are not checked at this point.
  if (auto it = settings.find("style_options"); it != settings.end() && it->is_object()) view.style_options = *it;
  return view;
}

bool SettingsView::rule_on(std::string_view key) const {
  for (const auto& [rule, on] : enabled_rules) {
    if (rule == key) return on;
  }
  return true;
}

Json SettingsView::enabled_rules_map() const {
  Json map = Json::object();
  // Walks the rule table rather than the stored list, so the key order does not depend on the
  // settings file.
  for (const auto& [rule, label] : RULE_LABELS()) map[rule] = rule_on(rule);
  return map;
}

std::string SettingsView::preview_mode_label() const {
  for (const auto& [key, label] : PREVIEW_MODES()) {
    if (key == preview_mode) return label;
  }
  return "—";
}

std::vector<std::string> SettingsView::enabled_rule_labels() const {
  std::vector<std::string> labels;
  for (const auto& [rule, on] : enabled_rules) {
    if (!on) continue;
    for (const auto& [key, label] : RULE_LABELS()) {
      if (key == rule) labels.push_back(label);
    }
  }
  return labels;
}

}  // namespace pactline::config
