#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Raw deflate (the zip entries' method 8) through a codec faster than the zip library's own:
// reading and writing the main part are a large share of opening and saving a contract.
namespace pactline::docx {

// The bytes `deflated` stands for, when they are exactly `size` bytes whose CRC-32 is `crc`;
// nothing otherwise (the zip library's own reading then decides what is wrong).
std::optional<std::string> inflate_exactly(std::string_view deflated, std::uint64_t size, std::uint32_t crc);

struct Deflated {
  std::string bytes;     // raw deflate, without a zlib header or trailer
  std::uint32_t crc = 0;  // CRC-32 of the data
};
// `data` deflated at the fastest level. Throws std::bad_alloc when the codec has no memory.
Deflated deflate_fast(std::string_view data);

}  // namespace pactline::docx
