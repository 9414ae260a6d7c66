#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"

// What every command of the command line shares: its errors, settings, switches and output.
namespace pactline::cli {

using Json = nlohmann::ordered_json;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The usage error's sentence with the pointer to --help.
std::string usage_message(const std::string& what);

// The settings of --settings PATH merged with the defaults, or the defaults; UsageError when
// the file cannot be read or holds a value that cannot be used.
Json load_settings(const std::optional<std::string>& path);

// The message for the user: our own errors carry a Japanese sentence; anything else
// gets one here, its detail going to the log.
std::string user_message(const std::exception& e);

void print_text_line(const std::string& line);
// One record of format: the members that name files are written so that a name that is no
// UTF-8 still names its file.
void print_record(const Json& record);

// Hands `value` over to the end of the process: freeing a document's worth of small
// records one by one only delays the exit. Sanitizer builds free it, so that their
// leak check stays meaningful.
template <typename T>
void keep_until_exit(T& value) {
#if defined(__SANITIZE_ADDRESS__) || defined(PACTLINE_FULL_TEARDOWN)
  (void)value;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  (void)value;
#else
  new T(std::move(value));
#endif
#else
  new T(std::move(value));
#endif
}

struct Switches {
  bool all = false;
  std::vector<std::string> enable;
  std::vector<std::string> disable;
  std::vector<std::string> unlock;
};

std::vector<std::string> split_ids(const std::string& list);
void apply_switches(std::vector<core::FormattingCandidate>& candidates, const Switches& sw, const std::string& file);

struct SaveOptions {
  bool track_changes = false;
  std::string author;  // one author for every revision; empty: one per kind
  std::optional<std::string> report;
};

// What the command line gave a command.
struct CommandLine {
  std::vector<std::string> files;
  Json settings;
  Switches switches;
  std::optional<std::string> out_dir;
  SaveOptions save;
};

}  // namespace pactline::cli
