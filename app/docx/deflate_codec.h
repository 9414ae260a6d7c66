#pragma once

#include <cstdint>
#include <memory>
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
// The level a changed part is deflated at. A copy is to be no larger than its source, which
// Word and most writers deflate as zlib's default does. On the main part of a formatted
// contract of 5,000 articles (24.8 MB) the codec gave 2.06 MB at level 1, 1.52 MB at 5,
// 1.38 MB at 6 (source: 1.44 MB), 1.22 MB at 7; level 6 took 0.14 s against 0.05 s at 1,
// 0.20 s at 7 and 0.44 s at 8. Level 6 is the fastest that keeps the copy the source's size.
inline constexpr int PART_DEFLATE_LEVEL = 6;

// `data` deflated at PART_DEFLATE_LEVEL, in pieces deflated side by side and joined into one
// stream. Throws std::bad_alloc when the codec has no memory.
Deflated deflate_part(std::string_view data);

// A part deflated as it is written: each full piece is deflated on a thread of its own while
// the writing goes on, and its text is let go once deflated, so that a part being saved is
// never held whole as text. Gives the bytes deflate_part gives for the same text.
class PartDeflater {
 public:
  PartDeflater();
  ~PartDeflater();
  PartDeflater(const PartDeflater&) = delete;
  PartDeflater& operator=(const PartDeflater&) = delete;

  void write(std::string_view data);
  // The whole stream and the CRC of all that was written; once.
  Deflated finish();
  std::uint64_t size() const { return size_; }

 private:
  struct Pieces;
  void hand_over_piece();

  std::unique_ptr<Pieces> pieces_;
  std::string piece_;  // the text of the piece being written
  std::uint64_t size_ = 0;
  std::uint32_t crc_ = 0;
};

}  // namespace pactline::docx
