/*
 * Shared steps of the commands: reading settings, applying the switches to the candidates, and
 * writing results and messages. Records go to stdout as one JSON line each through
 * print_text_line, while complaints about candidate ids go to stderr, so the two streams stay
 * apart. Unusable settings end in a UsageError, but an unknown or locked id is only reported and
 * the remaining ids are still handled.
 */
#include "cli/cli_support.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <new>
#include <system_error>

#include "app/config/settings_manager.h"
#include "app/config/style_options.h"
#include "app/services/change_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "cli/json_text.h"
#include "cli/object_line.h"

namespace pactline::cli {
namespace {

// Settings files are small; a larger one is not a settings file.
constexpr std::uint64_t MAX_SETTINGS_BYTES = 16ull * 1024 * 1024;

// Returns the first match as a pointer into the vector, valid only until the vector reallocates,
// or null once the unknown id has been reported.
core::FormattingCandidate* find_candidate(std::vector<core::FormattingCandidate>& candidates, const std::string& id,
                                          const std::string& file) {
  for (auto& c : candidates) {
    if (c.id == id) return &c;
  }
  std::cerr << file << ": 候補 " << id << " は見つかりません\n";
  return nullptr;
}

}  // namespace

std::string usage_message(const std::string& what) { return what + "使い方は pactline --help で表示できます。"; }

Json load_settings(const std::optional<std::string>& path) {
  if (!path) return config::get_default_settings();
  std::string raw;
  try {
    // Regular files only: a FIFO or a device would block or never end.
    raw = file_utils::read_file(file_utils::u8path(*path), MAX_SETTINGS_BYTES);
  } catch (const std::system_error& e) {
    throw UsageError("設定ファイルを読み込めません（" + file_utils::describe_error(e.code()) + "）: " + *path);
  }
  const std::optional<Json> parsed = config::parse_settings_text(raw);
  // Valid JSON is not enough: a top-level array such as [1] is refused too, since the merge below
  // needs an object.
  if (!parsed || !parsed->is_object()) {
    throw UsageError("設定ファイルが JSON オブジェクトではないか、入れ子が深すぎます: " + *path);
  }
  Json merged = config::merge_with_defaults(*parsed);
  // Checked after the merge, so the style options are judged as the commands will use them.
  const config::StyleOptions style = config::StyleOptions::read(merged.value("style_options", Json::object()));
  if (!style.problems.empty()) throw UsageError(config::problem_text(style, " ") + " " + *path);
  return merged;
}

std::string user_message(const std::exception& e) {
  // Only these types have their own text shown. A UsageError is not among them: passed here, it
  // would be logged and answered with the general sentence.
  if (dynamic_cast<const services::ImportError_*>(&e) || dynamic_cast<const formatting::FormattingEngineError*>(&e) ||
      dynamic_cast<const services::ChangeReportError*>(&e)) {
    return e.what();
  }
  logging::log_error_with_details("予期せぬエラー", e);
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "メモリが不足したため処理を中断しました。";
  return "予期せぬエラーのため処理を中断しました（詳細はログを参照してください）。";
}

void print_text_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line, so a reader on a pipe gets each record at once.
  std::fflush(stdout);
}

void print_record(const Json& record) {
  std::string line = "{";
  for (const auto& [key, value] : record.items()) {
    // A length above 1 means a member already follows the brace.
    if (line.size() > 1) line += ',';
    append_json_string(line, key);
    line += ':';
    const bool names_a_file = key == "file" || key == "output_path" || key == "report_path";
    if (names_a_file && value.is_string()) {
      cli::append_json_path(line, value.get_ref<const std::string&>());
    } else {
      line += dump(value);
    }
  }
  line += '}';
  print_text_line(line);
}



std::vector<std::string> split_ids(const std::string& list) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  // Start may equal the size after a trailing comma; substr then gives an empty id, which is
  // dropped. "a,,b," yields a and b; spaces are kept.
  while (start <= list.size()) {
    const auto comma = list.find(',', start);
    std::string id = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!id.empty()) ids.push_back(std::move(id));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}


// The order decides conflicts, later steps winning: with all set, a disabled id ends up off, and
// an id both disabled and unlocked ends up on. A locked id in both enable and unlock is still
// reported before the last loop enables it.
void apply_switches(std::vector<core::FormattingCandidate>& candidates, const Switches& sw, const std::string& file) {
  if (sw.all) {
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
  }
  for (const auto& id : sw.enable) {
    if (auto* c = find_candidate(candidates, id, file)) {
      if (c->is_locked()) {
        std::cerr << file << ": 候補 " << id << " は保護されています。--unlock で確認してください\n";
      } else {
        c->enabled = true;
      }
    }
  }
  for (const auto& id : sw.disable) {
    if (auto* c = find_candidate(candidates, id, file)) c->enabled = false;
  }
  for (const auto& id : sw.unlock) {
    if (auto* c = find_candidate(candidates, id, file)) {
      if (c->is_protected()) c->unlock();
      c->enabled = true;
    }
  }
}



}  // namespace pactline::cli
