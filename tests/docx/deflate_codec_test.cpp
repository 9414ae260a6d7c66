// The main part is deflated in pieces side by side and joined into one stream: whatever the
// content, any inflater must read back exactly the part.
#include "app/docx/deflate_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace pactline::docx {
namespace {

// Markup that deflates well, broken by stretches of noise that do not (stored blocks, and
// pieces that end at every bit of a byte).
std::string mixed_content(std::size_t size, std::uint32_t seed) {
  std::string out;
  out.reserve(size);
  std::uint32_t state = seed;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  while (out.size() < size) {
    if (next() % 4 == 0) {
      const std::size_t noise = next() % 20000;
      for (std::size_t i = 0; i < noise && out.size() < size; ++i) out += static_cast<char>(next() >> 24);
    } else {
      out += "<w:p><w:r><w:rPr><w:sz w:val=\"" + std::to_string(next() % 48) + "\"/></w:rPr><w:t>第" +
             std::to_string(next() % 1000) + "条</w:t></w:r></w:p>";
    }
  }
  out.resize(size);
  return out;
}

// Read back by zlib, which shares no code with the codec that wrote it.
std::string zlib_inflate(const std::string& deflated, std::size_t size, bool& whole_stream) {
  std::string out(size + 1, '\0');
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  whole_stream = result == Z_STREAM_END && z.avail_in == 0;
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

TEST(DeflateCodec, a_part_deflated_in_pieces_reads_back_as_one_stream) {
  struct Row {
    const char* name;
    std::string data;
  };
  const Row rows[] = {
      {"empty", ""},
      {"small, one piece", mixed_content(70'000, 1)},
      {"just under two pieces", mixed_content((2u << 20) - 1, 2)},
      {"two pieces and a little", mixed_content((2u << 20) + 7, 3)},
      {"noise only", [] {
         std::string s = mixed_content(3u << 20, 4);
         std::uint32_t x = 9;
         for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 23);
         return s;
       }()},
      {"more pieces than are made", mixed_content((11u << 20) + 333, 5)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Deflated d = deflate_part(row.data);
    EXPECT_EQ(d.crc, crc32(0, reinterpret_cast<const Bytef*>(row.data.data()), static_cast<uInt>(row.data.size())));
    bool whole = false;
    EXPECT_TRUE(zlib_inflate(d.bytes, row.data.size(), whole) == row.data);
    EXPECT_TRUE(whole) << "the stream ends where its last block does";
    const auto back = inflate_exactly(d.bytes, row.data.size(), d.crc);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == row.data);
    // The same part always gives the same bytes, on any machine.
    EXPECT_TRUE(deflate_part(row.data).bytes == d.bytes);
  }
}

// Written in stretches of any length, as the serializer hands them over, a part deflates to
// the bytes it gives in one call; lengths that end a piece exactly included.
TEST(DeflateCodec, a_part_deflated_as_it_is_written_gives_the_same_stream) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, std::size_t{2u << 20}, std::size_t{4u << 20},
                                 std::size_t{(4u << 20) + 1}, std::size_t{(11u << 19) + 99}}) {
    SCOPED_TRACE(size);
    const std::string data = mixed_content(size, static_cast<std::uint32_t>(size));
    PartDeflater deflater;
    std::size_t at = 0;
    for (std::size_t step = 1; at < data.size(); step = step * 7 % 70001 + 1) {
      const std::size_t n = std::min(step, data.size() - at);
      deflater.write(std::string_view(data).substr(at, n));
      at += n;
    }
    EXPECT_EQ(deflater.size(), data.size());
    const Deflated streamed = deflater.finish();
    const Deflated whole = deflate_part(data);
    EXPECT_EQ(streamed.crc, whole.crc);
    EXPECT_TRUE(streamed.bytes == whole.bytes);
    bool ends = false;
    EXPECT_TRUE(zlib_inflate(streamed.bytes, data.size(), ends) == data);
    EXPECT_TRUE(ends);
  }
}

TEST(DeflateCodec, pieces_cost_the_copy_little_size) {
  const std::string data = mixed_content(8u << 20, 7);
  const std::string markup = [] {
    std::string s;
    for (int i = 0; s.size() < (8u << 20); ++i) {
      s += "<w:p><w:pPr><w:spacing w:line=\"360\"/></w:pPr><w:r><w:t>第" + std::to_string(i) + "条</w:t></w:r></w:p>";
    }
    return s;
  }();
  // Against zlib's default level deflating the whole in one stream, as most writers do.
  uLongf bound = compressBound(static_cast<uLong>(markup.size()));
  std::string whole(bound, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(whole.data()), &bound, reinterpret_cast<const Bytef*>(markup.data()),
                      static_cast<uLong>(markup.size()), Z_DEFAULT_COMPRESSION),
            Z_OK);
  EXPECT_LE(deflate_part(markup).bytes.size(), bound * 105 / 100);
  EXPECT_FALSE(deflate_part(data).bytes.empty());
}

}  // namespace
}  // namespace pactline::docx
