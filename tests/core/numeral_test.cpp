/*
 * Puts strings through read_numeral and numeral_style side by side, so that a reading and its
 * style are checked together: where the table expects no number, the style has to come out as
 * mixed.
 */
#include <gtest/gtest.h>

#include "app/core/numeral.h"

namespace pactline::core {
namespace {

TEST(Numeral, reads_ascii_full_width_and_kanji) {
  struct Row {
    const char* text;
    std::optional<long> value;
    NumeralStyle style;
  };
  // Kanji come in two notations: units multiply the digit before them, so 千二百三十四 is 1000 + 200 +
  // 30 + 4, while 一〇五 is read digit by digit. Nine digits still read; 1000000000 is one too many.
  const Row rows[] = {
      {"12", 12, NumeralStyle::ascii},
      {"１２", 12, NumeralStyle::fullwidth},
      {"十二", 12, NumeralStyle::kanji},
      {"二十", 20, NumeralStyle::kanji},
      {"十", 10, NumeralStyle::kanji},
      {"百五", 105, NumeralStyle::kanji},
      {"千二百三十四", 1234, NumeralStyle::kanji},
      {"九百五十五", 955, NumeralStyle::kanji},
      {"一〇五", 105, NumeralStyle::kanji},
      {"零", 0, NumeralStyle::kanji},
      {"999999999", 999999999, NumeralStyle::ascii},
      // Not numbers anyone wrote on purpose: nothing, and `mixed` as their style.
      {"", std::nullopt, NumeralStyle::mixed},
      {"1２", std::nullopt, NumeralStyle::mixed},
      {"十十", std::nullopt, NumeralStyle::mixed},
      {"十百", std::nullopt, NumeralStyle::mixed},
      {"二二十", std::nullopt, NumeralStyle::mixed},
      {"十〇", std::nullopt, NumeralStyle::mixed},
      {"1000000000", std::nullopt, NumeralStyle::mixed},
      {"3a", std::nullopt, NumeralStyle::mixed},
      {"１ ２", std::nullopt, NumeralStyle::mixed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read_numeral(row.text), row.value);
    EXPECT_EQ(numeral_style(row.text), row.style);
  }
}

}  // namespace
}  // namespace pactline::core
