#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Zips written byte by byte (stored, no compression), for archives that a zip
// library would refuse to write: duplicate names, raw non-UTF-8 names, entries
// that share their data.
namespace pactline::testing {

struct RawEntry {
  std::string name;  // written as is
  std::string data;
  bool utf8_flag = false;
  int alias_of = -1;  // >= 0: no data of its own; its directory record points at that entry's
  int method = 0;     // the compression method recorded (the data is stored whatever it says)
};

inline std::uint32_t crc32_of(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::string raw_zip(const std::vector<RawEntry>& entries, const std::string& comment = "") {
  auto put = [](std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out;
  std::vector<std::uint32_t> offsets;
  for (const RawEntry& e : entries) {
    if (e.alias_of >= 0) {
      offsets.push_back(offsets[static_cast<std::size_t>(e.alias_of)]);
      continue;
    }
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    put(out, 0x04034b50, 4);
    put(out, 20, 2);
    put(out, e.utf8_flag ? 0x800 : 0, 2);
    put(out, e.method, 2);
    put(out, 0, 4);  // time, date
    put(out, crc32_of(e.data), 4);
    put(out, e.data.size(), 4);
    put(out, e.data.size(), 4);
    put(out, e.name.size(), 2);
    put(out, 0, 2);
    out += e.name;
    out += e.data;
  }
  const std::size_t cd_start = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    const RawEntry& d = e.alias_of >= 0 ? entries[static_cast<std::size_t>(e.alias_of)] : e;
    put(out, 0x02014b50, 4);
    put(out, 20, 2);
    put(out, 20, 2);
    put(out, e.utf8_flag ? 0x800 : 0, 2);
    put(out, d.method, 2);
    put(out, 0, 4);
    put(out, crc32_of(d.data), 4);
    put(out, d.data.size(), 4);
    put(out, d.data.size(), 4);
    put(out, e.name.size(), 2);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, 0, 4);
    put(out, offsets[i], 4);
    out += e.name;
  }
  const std::size_t cd_size = out.size() - cd_start;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, cd_size, 4);
  put(out, cd_start, 4);
  put(out, comment.size(), 2);
  out += comment;
  return out;
}

}  // namespace pactline::testing
