#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The zip package of a .docx, held in memory.
namespace pactline::docx {

// Largest inflated part we agree to read: a zip bomb must not take the machine.
inline constexpr std::uint64_t MAX_PART_BYTES = 512ull * 1024 * 1024;
inline constexpr std::uint64_t MAX_ENTRIES = 100'000;
// Largest source file we read into memory, checked before reading it.
inline constexpr std::uint64_t MAX_SOURCE_BYTES = 512ull * 1024 * 1024;
// Largest total of the declared inflated sizes of all entries, those copied as
// they are included: whoever unpacks the saved copy unpacks all of them.
inline constexpr std::uint64_t MAX_TOTAL_BYTES = 2048ull * 1024 * 1024;

class Package {
 public:
  struct Entry {
    std::string name;  // as stored, byte for byte (not every writer uses UTF-8)
    std::uint64_t index = 0;
    std::uint64_t size = 0;  // inflated bytes, as declared
    std::uint16_t comp_method = 0;
    std::uint64_t comp_size = 0;  // stored bytes, as declared
    std::optional<std::uint32_t> crc;  // as declared, when the directory gives one
  };

  // Opens the zip from the file's bytes; throws DocxError for anything that is not a
  // usable zip: damaged or encrypted, duplicate entry names, entries that share or
  // overlap their stored data, or a total beyond the caps above.
  explicit Package(std::string data);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  // The zip as read.
  const std::string& data() const { return data_; }
  bool contains(const std::string& name) const;
  // Inflated content; throws DocxError when missing, damaged or larger than `cap`.
  std::string read(const std::string& name, std::uint64_t cap = MAX_PART_BYTES) const;
  // A new package: every entry in its order with its name byte for byte, those in
  // `replaced` with the new content (deflated at PART_DEFLATE_LEVEL, each let go once it
  // is deflated), all others copied as stored without re-deflating; the archive comment is kept.
  // Parts in `deflated` go as they are given, deflated already.
  struct DeflatedPart {
    std::string bytes;  // raw deflate
    std::uint32_t crc = 0;
    std::uint64_t size = 0;  // inflated
  };
  std::string write(std::map<std::string, std::string> replaced,
                    std::map<std::string, DeflatedPart> deflated = {}) const;

 private:
  // `entry` inflated by the fast codec, when it is deflated and its data checks out.
  std::optional<std::string> read_deflated(const Entry& entry) const;

  std::string data_;
  struct Zip;
  std::unique_ptr<Zip> zip_;
  std::vector<Entry> entries_;
  std::string comment_;
  std::map<std::string, std::size_t> by_name_;
};

}  // namespace pactline::docx
