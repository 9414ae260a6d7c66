#include "app/docx/wording.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "app/docx/docx_error.h"
#include "app/docx/document.h"
#include "app/docx/package.h"
#include "app/docx/xml_parse.h"
#include "app/utils/byte_blocks.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::docx {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// "t" or "delText" after the first colon, if any. It runs for every element.
bool is_text_element(std::string_view name) {
  const std::size_t colon = name.find(':');
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  return local == "t" || local == "delText";
}

// The same for a tree's element name, read once.
bool is_text_element(const char* name) {
  const char* local = name;
  for (const char* p = name; *p; ++p) {
    if (*p == ':') {
      local = p + 1;
      break;
    }
  }
  // Settled at the first character for nearly every element, without a call.
  if (local[0] == 't') return local[1] == '\0';
  return local[0] == 'd' && std::strcmp(local, "delText") == 0;
}

#if defined(__SSE2__)
// How far from `at` the text is kept characters only (printable ASCII and well-formed
// three-byte characters other than U+3000), sixteen bytes at a time, counting them into `chars`.
std::size_t skip_kept(const unsigned char* s, std::size_t size, std::size_t at, std::size_t& chars) {
  return text::skip_taken_blocks(
      s, size, at, 2,
      [](const unsigned char* block) {
        const __m128i a = text::load_block(block);
        // E3 80 80, read from three loads a byte apart so that one across the blocks is seen too.
        const unsigned wide_space = text::bytes_equal(a, 0xE3) & text::bytes_equal(text::load_block(block + 1), 0x80) &
                                    text::bytes_equal(text::load_block(block + 2), 0x80);
        const unsigned leads = text::bytes_between(a, 0xE3, 0xEF) & ~text::bytes_equal(a, 0xED) & ~wide_space;
        return text::BlockTake{text::bytes_between(a, 0x21, 0x7F), leads};
      },
      &chars);
}
#endif

// Appends the non-white-space characters of `value`. Stretches of kept characters are
// copied whole: this runs over every character of the document twice per save.
void append_kept(std::string_view value, Wording& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  const auto byte = [&](std::size_t i) { return bytes[i]; };
  const std::size_t size = value.size();
  std::size_t chars = 0;  // a count kept in `out` would be written back at every character
  std::size_t kept_from = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  at = skip_kept(bytes, size, at, chars);
#endif
  while (at < size) {
    const unsigned char lead = byte(at);
    if (lead > 0x20 && lead < 0x80) {  // printable ASCII: never white space
      ++at;
      ++chars;
      continue;
    }
    // Kana, kanji and full-width forms: a well-formed three-byte character with a lead
    // that no white space (nor an overlong form or a surrogate) has, except U+3000.
    if (lead >= 0xE3 && lead <= 0xEF && lead != 0xED && at + 2 < size && (byte(at + 1) & 0xC0) == 0x80 &&
        (byte(at + 2) & 0xC0) == 0x80 && !(lead == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80)) {
      at += 3;
      ++chars;
      continue;
    }
    const std::size_t start = at;
    const char32_t cp = text::decode_next(value, at);
    const bool malformed = cp == 0xFFFD && value.substr(start, at - start) != REPLACEMENT;
    if (!malformed && !text::is_space(cp)) {
      ++chars;
    } else {
      out.text.append(value.substr(kept_from, start - kept_from));
      kept_from = at;
      if (malformed) {
        ++chars;
        out.text += REPLACEMENT;  // a byte that starts no character
      }
    }
#if defined(__SSE2__)
    at = skip_kept(bytes, size, at, chars);  // past the odd character, back to the fast path
#endif
  }
  out.text.append(value.substr(kept_from));
  out.chars += chars;
}

// Reads one node met on a walk in document order at `at` (the library's depth): only a text
// element's own character data counts, not what elements inside it hold. `text_depth` is the
// depth of the text element being read, -1 outside one.
void read_node(const pugi::xml_node& node, int at, int& text_depth, Wording& out) {
  if (text_depth >= 0) {
    if (at > text_depth) {
      if (at == text_depth + 1) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) append_kept(node.value(), out);
      }
      return;
    }
    text_depth = -1;  // past the text element and all it holds
  }
  if (node.type() == pugi::node_element && is_text_element(node.name())) text_depth = at;
}

// Collects the wording of the text elements it walks past, in document order. The library's
// own traversal walks the tree: this visits every node of the document, and a call into the
// library for each step cost more than the characters themselves.
class WordingWalker final : public pugi::xml_tree_walker {
 public:
  explicit WordingWalker(Wording& out) : out_(out) {}

  bool for_each(pugi::xml_node& node) override {
    read_node(node, depth(), text_depth_, out_);
    return true;
  }

 private:
  Wording& out_;
  int text_depth_ = -1;
};

}  // namespace

void OpenedPartWording::begin(std::size_t part_bytes) {
  // The text is shorter than the part: room for it spares the copies of a growing text, and
  // what is not filled is never touched.
  out_ = Wording{};
  out_.text.reserve(part_bytes);
  text_depth_ = -1;
}

void OpenedPartWording::visit(const pugi::xml_node& node, int depth) { read_node(node, depth, text_depth_, out_); }

void append_wording(const pugi::xml_node& root, Wording& out) {
  WordingWalker walker(out);
  pugi::xml_node node = root;  // traversal is not a const member
  node.traverse(walker);
}

namespace {

// What each byte may be, looked up once per byte: the scan reads every byte of the markup.
enum ByteClass : unsigned char { SPACE = 1, NAME_START = 2, NAME = 4 };

constexpr std::array<unsigned char, 256> byte_classes() {
  std::array<unsigned char, 256> out{};
  for (unsigned b = 0; b < 256; ++b) {
    // Names as the parser takes them, or narrower: letters, '_', ':' and any byte of a
    // multi-byte character to start; digits, '-' and '.' as well after that.
    const bool start = ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || b == '_' || b == ':' || b >= 0x80;
    const bool name = start || (b >= '0' && b <= '9') || b == '-' || b == '.';
    const bool space = b == ' ' || b == '\t' || b == '\r' || b == '\n';
    out[b] = static_cast<unsigned char>((space ? SPACE : 0) | (start ? NAME_START : 0) | (name ? NAME : 0));
  }
  return out;
}
constexpr std::array<unsigned char, 256> BYTE_CLASSES = byte_classes();

bool is_a(char c, ByteClass k) { return BYTE_CLASSES[static_cast<unsigned char>(c)] & k; }
bool is_xml_space(char c) { return is_a(c, SPACE); }
bool is_name_start(char c) { return is_a(c, NAME_START); }
bool is_name_char(char c) { return is_a(c, NAME); }

bool starts(const char* p, const char* end, std::string_view with) {
  return static_cast<std::size_t>(end - p) >= with.size() && std::memcmp(p, with.data(), with.size()) == 0;
}

const char* find(const char* p, const char* end, std::string_view what) {
  const std::string_view rest(p, static_cast<std::size_t>(end - p));
  const std::size_t at = rest.find(what);
  return at == std::string_view::npos ? nullptr : p + at;
}

const char* skip_space(const char* p, const char* end) {
  while (p < end && is_xml_space(*p)) ++p;
  return p;
}

const char* skip_name(const char* p, const char* end) {
  if (p == end || !is_name_start(*p)) return p;
  while (p < end && is_name_char(*p)) ++p;
  return p;
}

// Character data with its references replaced; false for a reference that is not one of
// the five named ones or a plain number of a character.
bool decode_references(std::string_view data, std::string& out) {
  out.clear();
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t amp = data.find('&', at);
    out.append(data.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
    if (amp == std::string_view::npos) break;
    const std::string_view ref = data.substr(amp + 1);
    const std::size_t semi = ref.find(';');
    if (semi == std::string_view::npos || semi == 0 || semi > 9) return false;
    const std::string_view name = ref.substr(0, semi);
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "quot") {
      out += '"';
    } else if (name[0] == '#' && name.size() > 1) {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      std::uint32_t cp = 0;
      for (const char c : digits) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9') {
          d = static_cast<std::uint32_t>(c - '0');
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
          d = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        } else {
          return false;
        }
        cp = cp * (hex ? 16 : 10) + d;  // at most eight digits: no overflow
      }
      if (cp == 0 || cp > 0x10FFFF) return false;
      // Written by its size alone, surrogates too, as the parser writes a reference.
      text::append_utf8(out, static_cast<char32_t>(cp));
    } else {
      return false;
    }
    at = amp + 1 + semi + 1;
  }
  return true;
}

// A declaration that names an encoding names UTF-8.
bool declares_utf8(std::string_view declaration) {
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;
  const char* p = declaration.data() + at + 8;
  const char* end = declaration.data() + declaration.size();
  p = skip_space(p, end);
  if (p == end || *p != '=') return false;
  p = skip_space(p + 1, end);
  if (p == end || (*p != '"' && *p != '\'')) return false;
  const char quote = *p++;
  const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
  if (!close || close - p != 5) return false;
  return (p[0] | 0x20) == 'u' && (p[1] | 0x20) == 't' && (p[2] | 0x20) == 'f' && p[3] == '-' && p[4] == '8';
}

// A start tag's attributes up to its end; the end ('>' or "/>") or null when malformed.
const char* skip_attributes(const char* p, const char* end) {
  for (;;) {
    const char* after_space = skip_space(p, end);
    if (after_space == end) return nullptr;
    if (*after_space == '>' || *after_space == '/') return after_space;
    if (after_space == p) return nullptr;  // attributes are set apart by white space
    p = skip_name(after_space, end);
    if (p == after_space) return nullptr;
    p = skip_space(p, end);
    if (p == end || *p != '=') return nullptr;
    p = skip_space(p + 1, end);
    if (p == end || (*p != '"' && *p != '\'')) return nullptr;
    // Values are short: one pass for the closing quote and a stray '<' beats two searches.
    const char quote = *p++;
    while (p < end && *p != quote) {
      if (*p == '<') return nullptr;
      ++p;
    }
    if (p == end) return nullptr;
    ++p;
  }
}

bool scan(std::string_view xml, Wording& out) {
  if (std::memchr(xml.data(), '\0', xml.size())) return false;  // the tree's text would stop there
  const char* p = xml.data();
  const char* const end = p + xml.size();
  if (starts(p, end, "\xEF\xBB\xBF")) p += 3;
  if (starts(p, end, "<?xml")) {
    const char* close = find(p, end, "?>");
    if (!close || !declares_utf8(std::string_view(p, static_cast<std::size_t>(close - p)))) return false;
    p = close + 2;
  }
  std::vector<std::string_view> open;  // the names of the elements open around `p`
  open.reserve(32);
  std::size_t text_level = 0;  // open.size() inside the text element being read; 0 outside one
  bool seen_element = false;
  std::string decoded;
  while (p < end) {
    if (*p != '<') {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
      if (!lt) lt = end;
      const std::string_view data(p, static_cast<std::size_t>(lt - p));
      if (open.empty()) {
        for (const char c : data) {
          if (!is_xml_space(c)) return false;
        }
      } else if (open.size() == text_level) {
        if (data.find('&') == std::string_view::npos) {
          append_kept(data, out);
        } else {
          if (!decode_references(data, decoded)) return false;
          append_kept(decoded, out);
        }
      }
      p = lt;
      continue;
    }
    if (starts(p, end, "</")) {
      const char* name_end = skip_name(p + 2, end);
      const std::string_view name(p + 2, static_cast<std::size_t>(name_end - p - 2));
      const char* close = skip_space(name_end, end);
      if (open.empty() || name.empty() || name != open.back() || close == end || *close != '>') return false;
      if (text_level == open.size()) text_level = 0;
      open.pop_back();
      p = close + 1;
    } else if (starts(p, end, "<!--")) {
      const char* close = find(p + 4, end, "-->");
      if (!close) return false;
      p = close + 3;
    } else if (starts(p, end, "<![CDATA[")) {
      const char* close = find(p + 9, end, "]]>");
      if (!close || open.empty()) return false;
      if (open.size() == text_level) append_kept(std::string_view(p + 9, static_cast<std::size_t>(close - p - 9)), out);
      p = close + 3;
    } else if (starts(p, end, "<?")) {
      const char* target_end = skip_name(p + 2, end);
      const std::string_view target(p + 2, static_cast<std::size_t>(target_end - p - 2));
      if (target.empty() || target == "xml") return false;
      const char* close = find(target_end, end, "?>");
      if (!close) return false;
      p = close + 2;
    } else {  // a start tag, or a declaration of a document type and the like
      const char* name_end = skip_name(p + 1, end);
      if (name_end == p + 1) return false;
      const char* close = skip_attributes(name_end, end);
      if (!close) return false;
      const bool empty = *close == '/';
      if (empty && (close + 1 == end || close[1] != '>')) return false;
      const std::string_view name(p + 1, static_cast<std::size_t>(name_end - p - 1));
      if (!empty) {
        open.push_back(name);
        if (text_level == 0 && is_text_element(name)) text_level = open.size();
      }
      seen_element = true;
      p = close + (empty ? 2 : 1);
    }
  }
  return open.empty() && seen_element;
}

}  // namespace

bool scan_wording(std::string_view xml, Wording& out) {
  const std::size_t text_size = out.text.size();
  const std::size_t chars = out.chars;
  if (scan(xml, out)) return true;
  out.text.resize(text_size);
  out.chars = chars;
  return false;
}

namespace {

// Non-white-space characters of every text element of the package's word/ parts, the
// parts in name order, each part in document order. The part `parsed_name`, when given,
// is read from its tree `parsed_root` instead of being parsed again; any other part is read
// straight from its bytes, and parsed only when they hold more than the plain form.
Wording wording_of(const Package& package, const std::string& parsed_name = "",
                   pugi::xml_node parsed_root = pugi::xml_node(), Wording* parsed_wording = nullptr) {
  std::vector<std::string> names;
  std::uint64_t xml_bytes = 0;
  for (const auto& e : package.entries()) {
    if (e.name.rfind("word/", 0) == 0 && e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".xml") == 0) {
      names.push_back(e.name);
      xml_bytes += e.size;
    }
  }
  std::sort(names.begin(), names.end());
  Wording out;
  // The text of the parts is shorter than the parts: room for all of it spares the copies
  // of a growing text, and what is not filled is never touched (the parts' declared sizes,
  // as when a part is read).
  out.text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(xml_bytes, MAX_PART_BYTES)));
  for (const std::string& name : names) {
    if (parsed_wording && name == parsed_name) {
      if (out.text.empty() && out.chars == 0) {
        out = std::move(*parsed_wording);  // the first part with any text: taken as it is
      } else {
        out.text.append(parsed_wording->text);
        out.chars += parsed_wording->chars;
      }
      continue;
    }
    if (parsed_root && name == parsed_name) {
      append_wording(parsed_root, out);
      continue;
    }
    // A damaged part that nothing formats (a footer that is not well-formed, a theme whose
    // checksum is wrong) is copied as it was; the check compares the others and names it.
    std::string xml;
    try {
      xml = package.read(name);
    } catch (const DocxError&) {
      out.unreadable.push_back(name);
      continue;
    }
    if (scan_wording(xml, out)) continue;
    pugi::xml_document doc;
    if (!parse_in_place(doc, xml, pugi::parse_default | pugi::parse_ws_pcdata)) {
      out.unreadable.push_back(name);
      continue;
    }
    append_wording(doc, out);
  }
  return out;
}

}  // namespace

Wording package_wording(const Package& package) { return wording_of(package); }

Wording document_wording(const WordDocument& source) {
  return wording_of(source.package(), source.main_part_name(), source.body_node().root());
}

Wording document_wording(const WordDocument& source, Wording main_part) {
  return wording_of(source.package(), source.main_part_name(), pugi::xml_node(), &main_part);
}

}  // namespace pactline::docx
