#pragma once

// Characters the structural reading of a line turns on: numerals, the units of 第…条, brackets.
namespace pactline::core::structure_chars {

inline bool is_arabic(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); }

inline bool is_kanji_numeral(char32_t c) {
  switch (c) {
    case U'〇': case U'零': case U'一': case U'二': case U'三': case U'四': case U'五':
    case U'六': case U'七': case U'八': case U'九': case U'十': case U'百': case U'千':
      return true;
    default:
      return false;
  }
}

inline bool is_numeral(char32_t c) { return is_arabic(c) || is_kanji_numeral(c); }

// What follows 第 and a numeral in the constructs whose inner blanks do not count.
inline bool is_dai_unit(char32_t c) {
  switch (c) {
    case U'条': case U'章': case U'節': case U'款': case U'編': case U'項': case U'号':
      return true;
    default:
      return false;
  }
}

inline bool is_opening_bracket(char32_t c) {
  switch (c) {
    case U'（': case U'(': case U'「': case U'【': case U'〔': case U'［': case U'[': case U'『':
    case U'《': case U'〈': case U'｛': case U'{':
      return true;
    default:
      return false;
  }
}

inline char32_t closing_of(char32_t c) {
  switch (c) {
    case U'（': return U'）';
    case U'(': return U')';
    case U'「': return U'」';
    case U'【': return U'】';
    case U'〔': return U'〕';
    case U'［': return U'］';
    case U'[': return U']';
    case U'『': return U'』';
    case U'《': return U'》';
    case U'〈': return U'〉';
    case U'｛': return U'｝';
    case U'{': return U'}';
    default: return 0;
  }
}

}  // namespace pactline::core::structure_chars
