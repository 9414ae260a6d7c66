#pragma once
// Runs the command-line program as a separate process.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "tests/support/docx_builder.h"

namespace pactline::cli {

struct Result {
  int status = -1;
  std::string out;
  std::string err;  // only when a file for it was given
};

// The program of the same build: its path relative to this test program is compiled in,
// so that the object files do not depend on where the checkout lies.
inline std::string pactline_path() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / PACTLINE_CLI_FROM_TESTS).string();
}

// `args` go to the shell as they are: single-quote paths (test paths hold no quotes).
// Standard error goes to `err_file` when one is given, and is discarded otherwise. `prefix`
// stands before the program in the shell's command: "NAME=value" or "cd 'folder' &&".
inline Result run_pactline(const std::string& args, const std::string& err_file = "", const std::string& prefix = "") {
  const std::string command = prefix + " '" + pactline_path() + "' " + args +
                              (err_file.empty() ? " 2>/dev/null" : " 2>'" + err_file + "'");
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!err_file.empty()) r.err = testing::read_bytes(err_file);
  return r;
}

}  // namespace pactline::cli
