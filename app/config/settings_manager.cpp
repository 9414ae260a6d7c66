#include "app/config/settings_manager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/utils/file_utils.h"
#include "app/utils/utf8.h"

namespace pactline::config {

namespace fs = std::filesystem;

namespace {

// One level deep: a map over a map takes the new members and keeps the others.
void merge_into(Json& target, const Json& partial) {
  // A stored {"enabled_rules": {"line_spacing": false}} changes that one switch and leaves the
  // other ten on.
  for (const auto& [key, value] : partial.items()) {
    auto it = target.find(key);
    if (value.is_object() && it != target.end() && it->is_object()) {
      for (const auto& [sub_key, sub_value] : value.items()) (*it)[sub_key] = sub_value;
    } else {
      // Also taken when the types differ: a number given for style_options replaces the whole map,
      // so readers must check types.
      target[key] = value;
    }
  }
}

// True when brackets outside strings nest deeper than `limit`; checked on the raw
// text so that a hostile file is turned away before any recursive step sees it.
bool nests_deeper_than(std::string_view raw, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      // With a limit of 64, the 64th open bracket passes and the 65th ends the scan.
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> parse_settings_text(std::string_view raw) {
  if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.remove_prefix(3);
  if (nests_deeper_than(raw, MAX_SETTINGS_DEPTH)) return std::nullopt;
  // With exceptions off, a syntax error comes back as a discarded value. Valid JSON of another
  // type, such as [], passes here and is refused by merge_with_defaults.
  Json parsed = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

Json merge_with_defaults(const Json& given) {
  if (!given.is_object()) {
    throw std::invalid_argument("settings.json の内容が JSON オブジェクトではありません。");
  }
  Json result = get_default_settings();
  merge_into(result, given);
  return result;
}

std::string serialize_settings(const Json& data) {
  // The strict handler throws on text that is not valid UTF-8. In save this happens before the
  // temporary file is opened, so the stored file keeps its contents.
  return data.dump(2, ' ', false, Json::error_handler_t::strict);
}

SettingsManager::SettingsManager(std::string settings_path)
    : settings_path_(std::move(settings_path)), data_(get_default_settings()) {}

const Json& SettingsManager::load() {
  if (settings_path_.empty()) {  // no user data folder: the defaults, in memory only
    data_ = get_default_settings();
    first_run_ = false;
    return data_;
  }
  const fs::path path = file_utils::u8path(settings_path_);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    first_run_ = true;
    data_ = get_default_settings();
    save();
    return data_;
  }
  std::string raw;
  try {
    raw = file_utils::read_file(path);
  } catch (const std::system_error&) {
    first_run_ = true;
    data_ = get_default_settings();
    return data_;
  }
  // The same reading as the command line's. Unusable text is left on disk as it is until
  // the user saves settings.
  std::optional<Json> parsed = parse_settings_text(raw);
  if (!parsed && text::is_valid_utf8(raw)) {
    first_run_ = true;
    data_ = get_default_settings();
    return data_;
  }
  if (!parsed || !parsed->is_object()) {
    // A file the user wrote (another encoding, another shape) is theirs: say so once, keep it.
    first_run_ = false;
    data_ = get_default_settings();
    load_problem_ = text::is_valid_utf8(raw) ? "settings.json の内容が JSON オブジェクトではありません。"
                                             : "settings.json を UTF-8 として読めません。";
    load_problem_ += "既定の設定で続けます。ファイルはそのまま残し、設定を保存するまで書き換えません。";
    return data_;
  }
  data_ = merge_with_defaults(*parsed);
  first_run_ = false;
  return data_;
}

void SettingsManager::save() const {
  if (settings_path_.empty()) throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
  const fs::path path = fs::absolute(file_utils::u8path(settings_path_));
  fs::create_directories(path.parent_path());
  const std::string content = serialize_settings(data_);

  // Write beside the target and rename over it, so a crash never leaves half a file.
  std::random_device rd;
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(rd() % 1000000);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::system_error(errno, std::generic_category(), file_utils::path_string(tmp));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      out.close();
      fs::remove(tmp, ignored);
      throw std::system_error(EIO, std::generic_category(), file_utils::path_string(tmp));
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    throw fs::filesystem_error("settings.json の保存に失敗しました", path, ec);
  }
}

// Returns a copy. A key stored as null gives null, not the fallback.
Json SettingsManager::get(const std::string& key, const Json& fallback) const {
  auto it = data_.find(key);
  return it == data_.end() ? fallback : *it;
}

void SettingsManager::set(const std::string& key, Json value) { data_[key] = std::move(value); }

void SettingsManager::update(const Json& partial) { merge_into(data_, partial); }

// Starts again from the defaults: keys missing in new_data lose their current value, whereas
// update keeps it.
void SettingsManager::replace(const Json& new_data) { data_ = merge_with_defaults(new_data); }

}  // namespace pactline::config
