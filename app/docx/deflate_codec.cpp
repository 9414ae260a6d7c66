#include "app/docx/deflate_codec.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "app/docx/docx_error.h"
#include "app/utils/parallel.h"

namespace pactline::docx {

namespace {

// A part is deflated in pieces of this size, side by side: deflating is the largest share of
// saving a long contract. Each piece starts without the ones before it to refer to, which
// costs about 1 % of the size at this length. The pieces follow from the text alone, so that
// a part always deflates to the same bytes, whatever the machine.
constexpr std::size_t PIECE_BYTES = 2u << 20;
// Pieces being deflated at once while a part is written: each holds its text and a codec.
constexpr unsigned MAX_PIECES_IN_FLIGHT = 4;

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
  // Told to stop at every block boundary, the inflater says there how many of the bits it took
  // in are unread (data_type's low six bits; fewer than eight in practice), and whether the
  // block just ended was the last.
  for (;;) {
    z.next_out = scratch.data();
    z.avail_out = static_cast<uInt>(scratch.size());
    const int result = inflate(&z, Z_BLOCK);
    if (result != Z_OK) return std::nullopt;  // the end is found before the stream's end is reported
    if (!(z.data_type & 128)) continue;
    const std::uint64_t at = std::uint64_t{z.total_in} * 8 - static_cast<unsigned>(z.data_type & 63);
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
bool append_as_not_last(std::string& out, std::string stream, const std::optional<StreamEnds>& ends) {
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

// A piece deflated, and where its stream ends when it is to be followed by another: read on
// the piece's own thread, as the deflating is.
struct PieceStream {
  std::string bytes;
  std::optional<StreamEnds> ends;
};

PieceStream deflate_piece(std::string_view text, bool followed) {
  PieceStream out{deflate_stream(text), std::nullopt};
  if (followed) out.ends = stream_ends(out.bytes);
  return out;
}

// The streams of consecutive pieces as one stream. Throws DocxError should the codec's
// output not read back as the streams it must be (never seen; a copy is then not written).
std::string join_streams(std::vector<PieceStream>& streams) {
  if (streams.size() == 1) return std::move(streams.front().bytes);
  std::size_t total = 0;
  for (const PieceStream& s : streams) total += s.bytes.size() + 5;
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i + 1 < streams.size(); ++i) {
    if (!append_as_not_last(out, std::move(streams[i].bytes), streams[i].ends)) {
      throw DocxError("文書を書き出せませんでした。");
    }
  }
  out += streams.back().bytes;
  return out;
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
  const std::size_t pieces = std::max<std::size_t>(1, (data.size() + PIECE_BYTES - 1) / PIECE_BYTES);
  std::vector<PieceStream> streams(pieces);
  parallel::for_each_index(pieces, [&](std::size_t i) {
    streams[i] = deflate_piece(data.substr(std::min(data.size(), i * PIECE_BYTES), PIECE_BYTES), i + 1 < pieces);
  });
  out.bytes = join_streams(streams);
  return out;
}

struct PartDeflater::Pieces {
  std::mutex lock;
  std::condition_variable ended;
  unsigned running = 0;
  std::exception_ptr failure;
  // By piece; a deque, so that a piece's place stays put while more are added.
  std::deque<std::string> texts;
  std::deque<PieceStream> streams;
  std::vector<std::thread> threads;

  // Deflates a piece's text into its stream, then lets the text go. Both are taken from the
  // lists while they are locked; they stay where they are while the lists grow.
  void deflate(std::string& text, PieceStream& stream) {
    std::exception_ptr failed;
    try {
      // A full piece is followed by another unless the part ends with it, which is rare.
      stream = deflate_piece(text, true);
    } catch (...) {
      failed = std::current_exception();
    }
    std::string().swap(text);
    const std::lock_guard<std::mutex> held(lock);
    if (failed && !failure) failure = failed;
    --running;
    ended.notify_all();
  }
  void join() {
    for (std::thread& t : threads) t.join();
    threads.clear();
  }
};

PartDeflater::PartDeflater() : pieces_(std::make_unique<Pieces>()) {}

PartDeflater::~PartDeflater() { pieces_->join(); }

void PartDeflater::write(std::string_view data) {
  crc_ = libdeflate_crc32(crc_, data.data(), data.size());
  size_ += data.size();
  while (!data.empty()) {
    if (piece_.capacity() < PIECE_BYTES) piece_.reserve(PIECE_BYTES);
    const std::size_t n = std::min(PIECE_BYTES - piece_.size(), data.size());
    piece_.append(data.substr(0, n));
    data.remove_prefix(n);
    if (piece_.size() == PIECE_BYTES) hand_over_piece();
  }
}

void PartDeflater::hand_over_piece() {
  Pieces& p = *pieces_;
  const unsigned limit = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_PIECES_IN_FLIGHT);
  std::string* text = nullptr;
  PieceStream* stream = nullptr;
  {
    std::unique_lock<std::mutex> held(p.lock);
    p.ended.wait(held, [&] { return p.running < limit; });
    text = &p.texts.emplace_back(std::move(piece_));
    stream = &p.streams.emplace_back();
    ++p.running;
  }
  piece_ = std::string();
  try {
    p.threads.emplace_back([&p, text, stream] { p.deflate(*text, *stream); });
  } catch (const std::system_error&) {
    p.deflate(*text, *stream);  // no thread to be had: deflated here, while the writing waits
  }
}

Deflated PartDeflater::finish() {
  Pieces& p = *pieces_;
  PieceStream last;
  const bool last_piece = !piece_.empty() || p.texts.empty();
  if (last_piece) {
    last = deflate_piece(piece_, false);
    std::string().swap(piece_);
  }
  p.join();
  if (p.failure) std::rethrow_exception(p.failure);
  std::vector<PieceStream> streams(std::make_move_iterator(p.streams.begin()), std::make_move_iterator(p.streams.end()));
  p.streams.clear();
  if (last_piece) streams.push_back(std::move(last));
  Deflated out;
  out.crc = crc_;
  out.bytes = join_streams(streams);
  return out;
}

}  // namespace pactline::docx
