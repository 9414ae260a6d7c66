#pragma once

#include <optional>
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
// where the system has one, otherwise a temporary file beside it that is linked or
// renamed without replacing; on file systems with neither (FAT, exFAT) the name is
// first taken by exclusive creation and the temporary file renamed over that empty
// file. What killed runs of the program left behind (its temporary files, and the empty
// name one had taken) is removed; SIGTERM, SIGINT and SIGHUP during a save remove them.
// When `wanted` is taken (even a moment ago by another program), the next free
// number of `base` (the unnumbered name; `wanted` when empty) is used. Returns the
// path written. Throws std::system_error (with the system's error code) when the
// folder cannot be written; no partial file is left behind.
std::string write_new_file(const std::string& wanted, std::string_view data, const std::string& base = "");
// The route of write_new_file where the system has no unnamed files (or the file
// system refuses them): a temporary file beside `wanted`, renamed without replacing.
std::string _write_new_file_named(const std::string& wanted, std::string_view data, const std::string& base = "");

// The tag of the file name `name` when the program makes such names for its temporary
// files (".pactline-{digits}.tmp", or ".pactline-{digits}-{16 hex}.tmp" once it records
// the name it reserves: then the tag is those hex digits, else ""); nothing for any
// other name, which the clean-up leaves alone.
std::optional<std::string> _own_temp_tag(const std::string& name);

// The system calls of a save that file systems may lack, each returning -1 with errno
// set as the system's would; tests put failing ones in place to stand for such a file
// system. `before_publish`, when set, is called with the path at stake just before a
// complete temporary file takes its name.
struct SaveSystemCalls {
  int (*link)(const char* from, const char* to, int flags);   // linkat from the working folder
  int (*rename_no_replace)(const char* from, const char* to);  // fails with EEXIST when `to` exists
  int (*open_unnamed)(const char* folder);                     // an O_TMPFILE in `folder`
  void (*before_publish)(const std::string& path);
};
SaveSystemCalls& _save_system_calls();

}  // namespace pactline::file_utils
