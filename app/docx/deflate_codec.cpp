#include "app/docx/deflate_codec.h"

#include <memory>
#include <new>

#include <libdeflate.h>

namespace pactline::docx {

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
    if (n != 0) {
      Deflated out;
      out.bytes.assign(buffer.get(), n);
      out.crc = libdeflate_crc32(0, data.data(), data.size());
      return out;
    }
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), data.size());
    if (room >= bound) throw std::bad_alloc();  // the bound always fits; zero there means the codec failed
    room = bound;
  }
}

}  // namespace pactline::docx
