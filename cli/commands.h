#pragma once

#include <string_view>

#include "cli/cli_support.h"

// The commands of `pactline`, one file each, and the table that the argument parser reads.
namespace pactline::cli {

int run_analyze(const CommandLine& line);
int run_format(const CommandLine& line);
int run_model(const CommandLine& line);
int run_check(const CommandLine& line);

struct Command {
  std::string_view name;
  bool many_files;    // one FILE.docx or more; the others take exactly one
  bool switches;      // --enable, --disable, --unlock, --all
  bool save_options;  // --out-dir, --track-changes, --author, --report
  int (*run)(const CommandLine&);
};

inline constexpr Command COMMANDS[] = {
    {"analyze", false, false, false, run_analyze},
    {"format", true, true, true, run_format},
    {"model", false, true, false, run_model},
    {"check", false, false, false, run_check},
};

// The command of that name, or null.
inline const Command* find_command(std::string_view name) {
  for (const Command& c : COMMANDS) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace pactline::cli
