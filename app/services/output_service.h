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

// Writes `data` under `wanted` without ever replacing a file, and so that the name
// appears only with the complete content: an unnamed file linked in once written
// where the system has one, otherwise a temporary file beside it that is renamed
// without replacing (temporary files that killed runs left behind are removed).
// When `wanted` is taken (even a moment ago by another program), the next free
// number of `base` (the unnumbered name; `wanted` when empty) is used. Returns the
// path written. Throws std::system_error (with the system's error code) when the
// folder cannot be written; no partial file is left behind.
std::string write_new_file(const std::string& wanted, std::string_view data, const std::string& base = "");
// The route of write_new_file where the system has no unnamed files (or the file
// system refuses them): a temporary file beside `wanted`, renamed without replacing.
std::string _write_new_file_named(const std::string& wanted, std::string_view data, const std::string& base = "");
// The unnumbered name of the copy: folder / sanitized stem + suffix + extension.
// Creates the folder; a failure to create it propagates.
std::string output_base_path(const std::string& src_path, const std::string& output_dir,
                             const std::string& suffix = OUTPUT_SUFFIX);

}  // namespace pactline::services
