#pragma once

#include <string>
#include <string_view>

// Names of formatted copies, and writing them without ever replacing a file.
namespace pactline::services {

inline constexpr const char* OUTPUT_SUFFIX = "_整形済み";

// A path that does not exist at the time of the call: stem + suffix + extension in
// `output_dir` (or the source's folder when empty), numbered (2), (3)... when taken.
// Creates the folder; a failure to create it propagates.
std::string build_output_path(const std::string& src_path, const std::string& output_dir,
                              const std::string& suffix = OUTPUT_SUFFIX);
// `path` when nothing exists there, else the first free "{stem}({i}){ext}" from i = 2.
std::string _ensure_unique(const std::string& path);

// Writes `data` to a temporary file beside `wanted` and moves it into place
// without replacing anything: when `wanted` is taken (even by a file created a
// moment ago by another program) the next free number is used. Returns the path
// written. Throws std::system_error when the folder cannot be written; no partial
// file is left behind.
std::string write_new_file(const std::string& wanted, std::string_view data);

}  // namespace pactline::services
