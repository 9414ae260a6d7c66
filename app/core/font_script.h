#pragma once

#include <string_view>

// Which script a font face serves, told by its name: Word keeps an East Asian face
// (w:eastAsia) and a Latin face (w:ascii / w:hAnsi) per run, and a face without kana or
// kanji must never be set as the East Asian one.
namespace pactline::core {

enum class FontScript {
  EAST_ASIAN,  // has kana and kanji: ＭＳ 明朝, 游ゴシック, MS Mincho, Meiryo, SimSun …
  LATIN,       // any other text face: Century, Arial, Times New Roman …
  SYMBOL,      // a picture or symbol font (Symbol, Wingdings …): its code points are no letters
};

// Names with CJK or full-width characters, and the usual English names of Japanese, Chinese
// and Korean faces, are East Asian; symbol and dingbat faces are SYMBOL; the rest Latin.
// Case is ignored.
FontScript font_script(std::string_view name);

// Whether UTF-8 text holds a private-use character (U+E000–U+F8FF, planes 15 and 16): a glyph
// that only the font it was typed in draws, such as a bullet U+F0B7.
bool has_private_use(std::string_view text);

}  // namespace pactline::core
