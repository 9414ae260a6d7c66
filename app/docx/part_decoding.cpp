#include "app/docx/part_decoding.h"

#include <algorithm>
#include <cctype>

#include "app/docx/docx_error.h"
#include "app/utils/utf8.h"

namespace pactline::docx {

namespace {

constexpr const char* MSG_NUL = "文書に使用できない文字（NUL）が含まれているため開けません。";
constexpr const char* MSG_BAD_UTF8 = "文書の文字コードが UTF-8 として正しくないため開けません。";

// Only UTF-8 and UTF-16 are read: a part in another encoding would be read as UTF-8
// and saved with its bytes unchanged but relabelled, which garbles the text.
std::string unsupported_encoding_message(std::string_view name) {
  // The name comes from the file: printable ASCII only, and short.
  std::string shown;
  for (char c : name.substr(0, 40)) shown += (c > 0x20 && c < 0x7F) ? c : '?';
  return "文書の文字コード（" + shown +
         "）には対応していないため開けません。UTF-8 または UTF-16 で保存し直してください。";
}

// The main part as UTF-8: UTF-16 (marked by a byte-order mark, or recognised by its
// first character '<') is converted; anything else is taken as UTF-8 and checked.
std::string to_utf8_part(std::string&& bytes) {
  auto is16 = [&](bool big) {
    if (bytes.size() >= 2) {
      const auto b0 = static_cast<unsigned char>(bytes[0]);
      const auto b1 = static_cast<unsigned char>(bytes[1]);
      if (big ? (b0 == 0xFE && b1 == 0xFF) : (b0 == 0xFF && b1 == 0xFE)) return true;
      if (big ? (b0 == 0 && b1 == '<') : (b0 == '<' && b1 == 0)) return true;
    }
    return false;
  };
  const bool big = is16(true);
  if (!big && !is16(false)) return bytes;
  if (bytes.size() % 2 != 0) throw DocxError(MSG_BAD_XML);
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 3 >= bytes.size()) throw DocxError(MSG_BAD_XML);
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) throw DocxError(MSG_BAD_XML);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      throw DocxError(MSG_BAD_XML);
    }
    text::append_utf8(out, cp);
  }
  return out;
}

// The encoding named in the XML declaration at the start of `xml`, or "" when none is.
std::string declared_encoding(std::string_view xml) {
  if (xml.rfind("\xEF\xBB\xBF", 0) == 0) xml.remove_prefix(3);
  if (xml.rfind("<?xml", 0) != 0) return {};
  const auto end = xml.find("?>");
  const std::string_view decl = xml.substr(0, end == std::string_view::npos ? 0 : end);
  const auto key = decl.find("encoding");
  if (key == std::string_view::npos) return {};
  auto pos = decl.find_first_of("\"'", key);
  if (pos == std::string_view::npos) return {};
  const auto close = decl.find(decl[pos], pos + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(pos + 1, close - pos - 1));
}

bool is_utf8_or_16(std::string_view name) {
  static constexpr std::string_view KNOWN[] = {"utf-8", "utf8", "utf-16", "utf-16le", "utf-16be", "utf16"};
  for (std::string_view k : KNOWN) {
    if (name.size() == k.size() &&
        std::equal(name.begin(), name.end(), k.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return true;
    }
  }
  return false;
}

// A NUL character, raw or as a character reference (&#0; &#x00; ...), which the
// parser would take as the end of the text and so silently drop what follows.
bool contains_nul(std::string_view xml) {
  if (xml.find('\0') != std::string_view::npos) return true;
  for (auto at = xml.find("&#"); at != std::string_view::npos; at = xml.find("&#", at + 2)) {
    std::size_t i = at + 2;
    const bool hex = i < xml.size() && (xml[i] == 'x' || xml[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < xml.size() && xml[i] == '0') ++i;
    if (i > digits && i < xml.size() && xml[i] == ';') return true;
  }
  return false;
}

}  // namespace

std::string decode_main_part(std::string bytes) {
  std::string part = to_utf8_part(std::move(bytes));
  if (const std::string enc = declared_encoding(part); !enc.empty() && !is_utf8_or_16(enc)) {
    throw DocxError(unsupported_encoding_message(enc));
  }
  if (!text::is_valid_utf8(part)) throw DocxError(MSG_BAD_UTF8);
  if (contains_nul(part)) throw DocxError(MSG_NUL);
  return part;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace pactline::docx
