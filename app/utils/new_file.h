#pragma once

#include <string>
#include <string_view>
#include <utility>

// Creating files that never replace an existing one.
namespace pactline::file_utils {

// Splits a file name at its last dot; a name whose only dot is its first character (or
// that starts with a run of dots) has no extension.
std::pair<std::string, std::string> split_extension(const std::string& name);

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

}  // namespace pactline::file_utils
