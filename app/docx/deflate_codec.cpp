#include "app/docx/deflate_codec.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "app/utils/parallel.h"

namespace pactline::docx {

namespace {

// A part is deflated in pieces of at least this size, side by side: deflating is the largest
// share of saving a long contract. Each piece starts without the ones before it to refer to,
// which costs less than 1 % of the size at this length. The number of pieces follows from the
// size alone, so that a part always deflates to the same bytes.
constexpr std::size_t MIN_PIECE_BYTES = 1u << 20;
constexpr std::size_t MAX_PIECES = 8;

// `data` as one raw deflate stream.
std::string deflate_stream(std::string_view data) {
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(PART_DEFLATE_LEVEL), libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();
  // Markup deflates to a tenth of its size or less, so a quarter of it is room enough; only
  // what does not fit is deflated again into room for the worst case. The room is left
  // uninitialised: the codec touches only what it writes.
  std::size_t room = data.size() / 4 + 4096;
  for (;;) {
    const std::unique_ptr<char[]> buffer(new char[room]);
    const std::size_t n = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), buffer.get(), room);
    if (n != 0) return std::string(buffer.get(), n);
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), data.size());
    if (room >= bound) throw std::bad_alloc();  // the bound always fits; zero there means the codec failed
    room = bound;
  }
}

// Where, in bits from the start, the last block of a raw deflate stream begins and where the
// stream ends; nothing when the stream does not read back as one.
struct StreamEnds {
  std::uint64_t last_block = 0;
  std::uint64_t end = 0;
};
std::optional<StreamEnds> stream_ends(const std::string& stream) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> reading(&z, inflateEnd);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<Bytef> scratch(1u << 16);
  std::uint64_t block = 0;
  // Told to stop at every block boundary, the inflater says there how many bits of the last
  // byte it took are unread (data_type's low bits), and whether the block just ended was the last.
  for (;;) {
    z.next_out = scratch.data();
    z.avail_out = static_cast<uInt>(scratch.size());
    const int result = inflate(&z, Z_BLOCK);
    if (result != Z_OK) return std::nullopt;  // the end is found before the stream's end is reported
    if (!(z.data_type & 128)) continue;
    const std::uint64_t at = std::uint64_t{z.total_in} * 8 - static_cast<unsigned>(z.data_type & 7);
    if (!(z.data_type & 64)) {
      block = at;
    } else {
      if (z.avail_in != 0) return std::nullopt;
      return StreamEnds{block, at};
    }
  }
}

// Appends `stream` to `out` as a stretch of a longer one: its last block no longer the last,
// then an empty stored block, which brings the next stream to a whole byte as it begins.
bool append_as_not_last(std::string& out, std::string stream) {
  const std::optional<StreamEnds> ends = stream_ends(stream);
  if (!ends || ends->end == 0 || (ends->end + 7) / 8 != stream.size()) return false;
  auto bit = [&](std::uint64_t at) -> char& { return stream[static_cast<std::size_t>(at / 8)]; };
  const auto mask = static_cast<char>(1u << (ends->last_block % 8));
  if (!(bit(ends->last_block) & mask)) return false;  // not marked last: not the stream we think
  bit(ends->last_block) = static_cast<char>(bit(ends->last_block) & ~mask);
  const unsigned used = static_cast<unsigned>(ends->end % 8);  // bits of the last byte in use, 0 for all
  if (used != 0) stream.back() = static_cast<char>(stream.back() & ((1u << used) - 1));  // the padding, zeroed
  out += stream;
  // The stored block's three header bits (not last, type 0) go in the padding when it has room,
  // in one more byte otherwise; then its length, 0, and the length's complement.
  if (used == 0 || used > 5) out += '\0';
  out.append("\x00\x00\xFF\xFF", 4);
  return true;
}

}  // namespace

std::optional<std::string> inflate_exactly(std::string_view deflated, std::uint64_t size, std::uint32_t crc) {
  const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!decompressor) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  // No room for a longer result: a stream that does not fill `size` bytes exactly fails.
  const libdeflate_result result = libdeflate_deflate_decompress(decompressor.get(), deflated.data(), deflated.size(),
                                                                 out.data(), out.size(), nullptr);
  if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
  if (libdeflate_crc32(0, out.data(), out.size()) != crc) return std::nullopt;
  return out;
}

Deflated deflate_part(std::string_view data) {
  Deflated out;
  out.crc = libdeflate_crc32(0, data.data(), data.size());
  const std::size_t pieces = std::clamp<std::size_t>(data.size() / MIN_PIECE_BYTES, 1, MAX_PIECES);
  if (pieces == 1) {
    out.bytes = deflate_stream(data);
    return out;
  }
  std::vector<std::string> streams(pieces);
  const std::size_t step = data.size() / pieces;
  parallel::for_each_index(pieces, [&](std::size_t i) {
    const std::size_t begin = i * step;
    streams[i] = deflate_stream(data.substr(begin, i + 1 == pieces ? std::string_view::npos : step));
  });
  std::size_t total = 0;
  for (const std::string& s : streams) total += s.size() + 5;
  out.bytes.reserve(total);
  for (std::size_t i = 0; i + 1 < pieces; ++i) {
    if (!append_as_not_last(out.bytes, std::move(streams[i]))) {
      // A stream this codec wrote that zlib does not read as one: deflated whole instead.
      out.bytes = deflate_stream(data);
      return out;
    }
  }
  out.bytes += streams.back();
  return out;
}

}  // namespace pactline::docx
