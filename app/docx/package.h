#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The zip package of a .docx, held in memory.
namespace pactline::docx {

// Largest inflated part we agree to read: a zip bomb must not take the machine.
inline constexpr std::uint64_t MAX_PART_BYTES = 512ull * 1024 * 1024;
inline constexpr std::uint64_t MAX_ENTRIES = 100'000;

class Package {
 public:
  struct Entry {
    std::string name;
    std::uint64_t index = 0;
    std::uint64_t size = 0;  // inflated bytes, as declared
    std::uint16_t comp_method = 0;
  };

  // Opens the zip from the file's bytes; throws DocxError for anything that is not a usable zip.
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
  // A new package: every entry in its order, those in `replaced` with the new
  // content (deflated fast), all others copied as stored without re-deflating.
  std::string write(const std::map<std::string, std::string>& replaced) const;

 private:
  std::string data_;
  struct Zip;
  std::unique_ptr<Zip> zip_;
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t> by_name_;
};

}  // namespace pactline::docx
