/*
 * Looks up one key in a style's JSON options and converts it to a number, a text or a switch. The
 * caller's default covers only options that are not an object or lack the key.
 */
#include "app/services/analyzers/style_options.h"

#include <stdexcept>

#include "app/config/settings_view.h"
#include "app/utils/text.h"

namespace pactline::analyzers {

double option_number(const StyleOptions& options, const char* key, double fallback) {
  if (!options.is_object()) return fallback;
  const auto it = options.find(key);
  if (it == options.end()) return fallback;
  // A boolean counts as 1 or 0.
  if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    // Text that does not parse falls through to the throw, as do null, arrays and objects.
    if (const auto value = text::parse_number(it->get_ref<const std::string&>())) return *value;
  }
  throw std::invalid_argument(std::string("style option is not a number: ") + key);
}

std::string option_text(const StyleOptions& options, const char* key, const char* fallback) {
  if (!options.is_object()) return fallback;
  const auto it = options.find(key);
  if (it == options.end()) return fallback;
  if (it->is_string()) return it->get<std::string>();
  // A present null therefore comes back as the text "null", not as the fallback.
  return it->dump();
}

bool truthy(const nlohmann::ordered_json& value) { return config::is_on(value); }

}  // namespace pactline::analyzers
