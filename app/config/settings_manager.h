#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/config/default_settings.h"

namespace pactline::config {

// Deepest nesting of objects and arrays accepted in a settings file. The stored map
// nests two levels; copying, merging and writing a JSON value recurse once per level,
// so a hostile file nested a hundred thousand levels deep would overflow the stack.
inline constexpr int MAX_SETTINGS_DEPTH = 64;

// The parsed settings text, or nothing when it is not JSON or nests deeper than
// MAX_SETTINGS_DEPTH. A leading UTF-8 byte-order mark is skipped: editors that add it
// leave valid JSON behind it, and the window and the command line must agree on it.
std::optional<Json> parse_settings_text(std::string_view raw);
// Merges `given` over a fresh copy of the defaults, one level deep.
Json merge_with_defaults(const Json& given);
// The file text of a settings map: two-blank indentation, UTF-8 unescaped, no final newline.
std::string serialize_settings(const Json& data);

// settings.json in memory, with explicit load and save.
class SettingsManager {
 public:
  explicit SettingsManager(std::string settings_path);

  // Reads the file (see the .cpp for the first-run cases). A file that is not UTF-8
  // or holds no JSON object leaves the defaults in memory and a message in
  // load_problem(); the file itself is not written. Throws when writing the
  // defaults of a first run fails.
  const Json& load();
  // Why the settings file in place could not be used, in Japanese; "" when it could.
  const std::string& load_problem() const { return load_problem_; }
  // Writes the whole map through a temporary file; file-system errors propagate.
  void save() const;

  Json get(const std::string& key, const Json& fallback = nullptr) const;
  void set(const std::string& key, Json value);
  void update(const Json& partial);
  void replace(const Json& new_data);

  bool is_first_run() const { return first_run_; }
  Json& data() { return data_; }
  const Json& data() const { return data_; }
  const std::string& settings_path() const { return settings_path_; }

 private:
  std::string settings_path_;
  Json data_;
  bool first_run_ = false;
  std::string load_problem_;
};

}  // namespace pactline::config
