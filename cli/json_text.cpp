#include "cli/json_text.h"

#include <charconv>
#include <cstring>
#include <unordered_map>

#include "app/utils/byte_blocks.h"
#include "app/utils/utf8.h"
#include "cli/object_line.h"

namespace pactline::cli {

namespace {

constexpr char HEX[] = "0123456789abcdef";

}  // namespace

// Written as the JSON library writes it (its shortest form that reads back the same), looked
// up by value: a document uses a handful of sizes and spacings, and formatting one costs more
// than writing a paragraph.
void append_json_number(std::string& out, double value) {
  constexpr std::size_t MOST_REMEMBERED = 4096;
  static std::unordered_map<std::uint64_t, std::string> written;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if (const auto it = written.find(bits); it != written.end()) {
    out += it->second;
    return;
  }
  std::string text = dump(Json(value));
  out += text;
  if (written.size() < MOST_REMEMBERED) written.emplace(bits, std::move(text));
}

void append_json_number(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_json_number(std::string& out, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

namespace {

// How far from `pos` the text needs no escaping and is well-formed: printable ASCII other
// than the quote and the backslash, and the usual three-byte characters; sixteen bytes at a
// time where the processor allows, else not at all (the loop below takes it a byte at a time).
std::size_t skip_plain(const unsigned char* bytes, std::size_t size, std::size_t pos) {
#if defined(__SSE2__)
  return text::skip_taken_blocks(bytes, size, pos, 0, [](const unsigned char* at) {
    const __m128i v = text::load_block(at);
    const unsigned plain =
        text::bytes_between(v, 0x20, 0x7F) & ~text::bytes_equal(v, '"') & ~text::bytes_equal(v, '\\');
    // E2 leads the line and paragraph separators, which are escaped: the slow path checks it.
    return text::BlockTake{plain, text::bytes_between(v, 0xE1, 0xEF) & ~text::bytes_equal(v, 0xED) &
                                      ~text::bytes_equal(v, 0xE2)};
  });
#else
  (void)bytes;
  (void)size;
  return pos;
#endif
}

}  // namespace

namespace {

// `surrogates`: each byte of malformed UTF-8 is written as the lone surrogate U+DC80..U+DCFF
// of that byte (the escape of file names that are no UTF-8, which readers such as Python's
// os.fsencode turn back into the bytes); otherwise the library replaces malformed text.
void append_escaped(std::string& out, std::string_view text, bool surrogates) {
  // One pass checks the UTF-8 and escapes; text that turns out malformed is written again
  // by the library, with its replacement rules.
  const std::size_t written_before = out.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  out += '"';
  std::size_t from = 0;
  std::size_t i = skip_plain(bytes, size, 0);
  while (i < size) {
    const unsigned c = bytes[i];
    if (c >= 0x80) {
      // Kana and kanji: a lead of E1..EC or EE..EF with two continuation bytes.
      if (c - 0xE1u <= 0xEFu - 0xE1u && c != 0xED && i + 2 < size && (bytes[i + 1] & 0xC0) == 0x80 &&
          (bytes[i + 2] & 0xC0) == 0x80) {
        // U+2028 and U+2029 end a line for JavaScript and for many line-based readers.
        if (c == 0xE2 && bytes[i + 1] == 0x80 && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
          out.append(text, from, i - from);
          out += bytes[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
          from = i + 3;
          i = skip_plain(bytes, size, i + 3);
          continue;
        }
        i += 3;
        continue;
      }
      std::size_t next = i;
      if (text::decode_next(text, next) == 0xFFFD && next - i != 3) {
        if (!surrogates) {
          out.resize(written_before);
          out += dump(Json(std::string(text)));
          return;
        }
        out.append(text, from, i - from);
        out += "\\udc";
        out += HEX[c >> 4];
        out += HEX[c & 0xF];
        from = i + 1;
        i = skip_plain(bytes, size, i + 1);
        continue;
      }
      i = skip_plain(bytes, size, next);
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(text, from, i - from);
    from = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 0xF];
    }
    i = skip_plain(bytes, size, i + 1);  // past the escaped byte, back to the fast path
  }
  out.append(text, from);
  out += '"';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) { append_escaped(out, text, false); }

void append_json_path(std::string& out, std::string_view path) { append_escaped(out, path, true); }

}  // namespace pactline::cli
