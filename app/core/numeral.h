#pragma once

#include <optional>
#include <string_view>

namespace pactline::core {

// How a number is written: 12 (ASCII), １２ (full-width), 十二 / 一二 (kanji).
enum class NumeralStyle { ascii, fullwidth, kanji, mixed };

// Reads a numeral written in ASCII digits, full-width digits or kanji. Kanji may be
// positional (十二, 百五, 千二百三十四) or digit by digit (一二, 二〇五); 〇 and 零 are zero.
// Nothing for an empty text, other characters, a mix of scripts, a malformed kanji
// numeral (十十, 百千) or a value beyond 999,999,999.
std::optional<long> read_numeral(std::string_view numeral);

// The style of a numeral that read_numeral accepts; `mixed` otherwise.
NumeralStyle numeral_style(std::string_view numeral);

// The label of a style in messages: 算用数字, 全角数字, 漢数字.
std::string_view numeral_style_label(NumeralStyle style);

}  // namespace pactline::core
