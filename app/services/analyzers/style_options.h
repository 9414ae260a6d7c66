#pragma once

#include <string>

#include "app/services/analyzers/analyzer.h"

// Reading one style option with its default. A value that is present but cannot
// be read as the wanted kind throws, so that only the analyzer that needs it fails.
namespace pactline::analyzers {

double option_number(const StyleOptions& options, const char* key, double fallback);
// The option as text; a non-text value is written as JSON.
std::string option_text(const StyleOptions& options, const char* key, const char* fallback);
// A switch of the settings read by the one rule of config::is_on.
bool truthy(const nlohmann::ordered_json& value);

}  // namespace pactline::analyzers
