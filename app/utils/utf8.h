#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 decoding and encoding. Every length here counts code points.
namespace pactline::text {

// Decodes the code point at `pos` and advances `pos`. A malformed byte reads as
// U+FFFD and advances by one byte, so hostile input never stalls a loop.
char32_t decode_next(std::string_view s, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);
std::u32string to_u32(std::string_view s);
std::string from_u32(std::u32string_view s);
bool is_valid_utf8(std::string_view s);

std::size_t length(std::string_view s);
// Whether `s` has more than `n` characters; reads no further than character n + 1.
bool longer_than(std::string_view s, std::size_t n);
// The same counted by lead bytes, without decoding: for well-formed text what longer_than says,
// at a fraction of its cost where it is asked of nearly every paragraph.
bool more_than_lead_bytes(std::string_view s, std::size_t n);
// Code points [start, start + count) of `s`; out-of-range parts are cut off.
std::string slice(std::string_view s, std::size_t start, std::size_t count = std::string::npos);
// First and last code point; 0 for an empty text.
char32_t first_char(std::string_view s);
char32_t last_char(std::string_view s);

}  // namespace pactline::text
