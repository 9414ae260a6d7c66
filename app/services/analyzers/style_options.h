#pragma once

#include <string>

#include "app/services/analyzers/analyzer.h"

// Reading one style option with its default. A value that is present but cannot
// be read as the wanted kind throws, so that only the analyzer that needs it fails.
namespace pactline::analyzers {

double option_number(const StyleOptions& options, const char* key, double fallback);
// The option as text; a non-text value is written as JSON.
std::string option_text(const StyleOptions& options, const char* key, const char* fallback);
// Python-like truth of a settings value (false, 0, "", null, empty containers are false).
bool truthy(const nlohmann::ordered_json& value);

}  // namespace pactline::analyzers
