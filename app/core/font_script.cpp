#include "app/core/font_script.h"

#include <string>

namespace pactline::core {

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The code point of the UTF-8 sequence at `i`, and its length in `len`; an invalid byte reads
// as itself with length 1.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b < 0x80) {
    len = 1;
    return b;
  }
  if (b >= 0xC0 && b < 0xE0 && i + 1 < s.size()) {
    len = 2;
    return (static_cast<char32_t>(b & 0x1F) << 6) | cont(1);
  }
  if (b >= 0xE0 && b < 0xF0 && i + 2 < s.size()) {
    len = 3;
    return (static_cast<char32_t>(b & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  }
  if (b >= 0xF0 && i + 3 < s.size()) {
    len = 4;
    return (static_cast<char32_t>(b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  }
  len = 1;
  return b;
}

bool is_cjk_or_full_width(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, CJK symbols, kana, CJK ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms: ＭＳ
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

// English names of East Asian faces, lower case: the start of the name.
constexpr std::string_view EAST_ASIAN_PREFIXES[] = {
    "ms mincho",   "ms pmincho",     "ms gothic",      "ms pgothic",  "ms ui gothic", "yu mincho",
    "yu gothic",   "yumincho",       "yugothic",       "meiryo",      "hiragino",     "ipa",
    "takao",       "vl gothic",      "biz ud",         "ud digi",     "hg",           "source han",
    "kozuka",      "kozgo",          "kozmin",         "osaka",       "sazanami",     "simsun",
    "nsimsun",     "simhei",         "simkai",         "kaiti",       "fangsong",     "dengxian",
    "microsoft yahei", "microsoft jhenghei", "mingliu", "pmingliu",  "batang",       "gulim",
    "dotum",       "gungsuh",        "malgun gothic",  "apple sd gothic", "pingfang", "songti",
    "heiti",       "stsong",         "stheiti",        "arial unicode ms",
};
// Parts of a name that mark an East Asian face wherever they stand.
constexpr std::string_view EAST_ASIAN_PARTS[] = {"mincho", "cjk", " jp", "-jp", "kyokasho"};
// Parts of a name that mark a symbol or dingbat face.
constexpr std::string_view SYMBOL_PARTS[] = {"symbol",  "wingdings", "webdings",    "dingbats",
                                                           "marlett", "mt extra",  "specialty",   "sorts",
                                                           "mdl2 assets", "fluent icons"};

}  // namespace

FontScript font_script(std::string_view name) {
  const std::string lower = lower_ascii(name);
  for (std::string_view part : SYMBOL_PARTS) {
    if (lower.find(part) != std::string::npos) return FontScript::SYMBOL;
  }
  for (std::size_t i = 0, len = 1; i < name.size(); i += len) {
    if (is_cjk_or_full_width(decode_at(name, i, len))) return FontScript::EAST_ASIAN;
  }
  for (std::string_view prefix : EAST_ASIAN_PREFIXES) {
    if (lower.starts_with(prefix)) return FontScript::EAST_ASIAN;
  }
  for (std::string_view part : EAST_ASIAN_PARTS) {
    if (lower.find(part) != std::string::npos) return FontScript::EAST_ASIAN;
  }
  return FontScript::LATIN;
}

bool has_private_use(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // U+E000–U+F8FF lead with EE or EF (below EF A4); planes 15 and 16 with F3 B0 and up, or F4.
    if (b == 0xEE && i + 1 < text.size()) return true;
    if (b == 0xEF && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA4) return true;
    if (b == 0xF3 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xB0) return true;
    if (b == 0xF4) return true;
  }
  return false;
}

}  // namespace pactline::core
