#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The complete default settings and the display tables for rules, preview modes and zoom.
namespace pactline::config {

using Json = nlohmann::ordered_json;

const Json& DEFAULT_SETTINGS();
// A fresh deep copy of the defaults.
Json get_default_settings();

// Rule key -> label, in the order every dialog and summary lists them.
const std::vector<std::pair<std::string, std::string>>& RULE_LABELS();
const std::vector<std::pair<std::string, std::string>>& PREVIEW_MODES();
const std::vector<std::pair<int, std::string>>& PREVIEW_ZOOM_CHOICES();

}  // namespace pactline::config
