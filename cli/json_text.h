#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// JSON values written straight into a text, byte for byte what the JSON library writes for
// them: the command line's long lists are written without building a tree per element.
namespace pactline::cli {

// `text` as a JSON string (invalid UTF-8 replaced). Text that is valid UTF-8 is copied in stretches.
void append_json_string(std::string& out, std::string_view text);
// A number in the library's own form: the shortest that reads back the same for a double.
void append_json_number(std::string& out, double value);
void append_json_number(std::string& out, std::int64_t value);
void append_json_number(std::string& out, std::uint64_t value);

}  // namespace pactline::cli
