#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// JSON values written straight into a text, byte for byte what dump() writes for them: the
// command line's long lists are written without building a tree per element.
namespace pactline::cli {

// `text` as a JSON string (invalid UTF-8 replaced; U+2028 and U+2029 escaped). Text that is
// valid UTF-8 is copied in stretches.
void append_json_string(std::string& out, std::string_view text);
// A file path as a JSON string that names the same file: each byte of a name that is no
// UTF-8 becomes the lone surrogate \udc80..\udcff of that byte (as Python's
// surrogateescape writes it), the rest as append_json_string writes it.
void append_json_path(std::string& out, std::string_view path);
// A number in the library's own form: the shortest that reads back the same for a double.
void append_json_number(std::string& out, double value);
void append_json_number(std::string& out, std::int64_t value);
void append_json_number(std::string& out, std::uint64_t value);

}  // namespace pactline::cli
