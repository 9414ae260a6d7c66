#pragma once
// Runs the command-line program as a separate process.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/support/docx_builder.h"

namespace pactline::cli {

struct Result {
  int status = -1;
  std::string out;
  std::string err;  // only when a file for it was given
};

// `args` go to the shell as they are: single-quote paths (test paths hold no quotes).
// Standard error goes to `err_file` when one is given, and is discarded otherwise.
inline Result run_pactline(const std::string& args, const std::string& err_file = "") {
  const std::string command =
      std::string("'") + PACTLINE_CLI + "' " + args + (err_file.empty() ? " 2>/dev/null" : " 2>'" + err_file + "'");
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
