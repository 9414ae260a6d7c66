
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/text_search.h"
#include "app/utils/utf8.h"
#include "tests/support/mixed_texts.h"

namespace pactline::text {
namespace {

TEST(Text, white_space_set_is_exactly_the_programs_own) {
  for (char32_t cp : {0x09, 0x0A, 0x0D, 0x1C, 0x1F, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                      0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_space(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  for (char32_t cp : {0x08, 0x0E, 0x1B, 0x21, 0x180E, 0x200B, 0xFEFF, 0x3001}) {
    EXPECT_FALSE(is_space(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Text, trims_unicode_white_space_at_both_ends) {
  EXPECT_EQ(trim("\u3000 a b\u3000\t"), "a b");
  EXPECT_EQ(trim_left("\u3000x\u3000"), "x\u3000");
  EXPECT_EQ(trim_right("\u3000x\u3000"), "\u3000x");
  EXPECT_EQ(trim("\u3000\u3000"), "");
  EXPECT_TRUE(is_blank(" \u3000\t"));
  EXPECT_FALSE(is_blank(" 印 "));
}

TEST(Text, counts_and_slices_code_points) {
  EXPECT_EQ(length("第1条（目的）"), 7u);
  for (std::size_t n = 0; n < 10; ++n) EXPECT_EQ(longer_than("第1条（目的）", n), n < 7) << n;
  EXPECT_FALSE(longer_than("", 0));
  EXPECT_EQ(slice("第1条（目的）", 3, 2), "（目");
  EXPECT_EQ(slice("abc", 2, 10), "c");
  EXPECT_EQ(first_char("第1"), U'第');
  EXPECT_EQ(last_char("a条"), U'条');
  EXPECT_EQ(last_char(""), 0u);
}

TEST(Text, malformed_utf8_never_stalls) {
  const std::string bad = "a\xFF\xC3";
  EXPECT_EQ(length(bad), 3u);
  EXPECT_TRUE(longer_than(bad, 2));
  EXPECT_FALSE(longer_than(bad, 3));
  EXPECT_FALSE(is_valid_utf8(bad));
  EXPECT_TRUE(is_valid_utf8("契約\uFFFD"));
  EXPECT_EQ(trim(bad), bad);
}

// Well-formed UTF-8 as the Unicode standard tables it, byte range by byte range.
bool well_formed(std::string_view s) {
  const auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  for (std::size_t i = 0; i < s.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const std::size_t left = s.size() - i;
    if (b(0) < 0x80) {
      i += 1;
    } else if (in(b(0), 0xC2, 0xDF) && left >= 2 && in(b(1), 0x80, 0xBF)) {
      i += 2;
    } else if (left >= 3 && in(b(2), 0x80, 0xBF) &&
               ((b(0) == 0xE0 && in(b(1), 0xA0, 0xBF)) || (in(b(0), 0xE1, 0xEC) && in(b(1), 0x80, 0xBF)) ||
                (b(0) == 0xED && in(b(1), 0x80, 0x9F)) || (in(b(0), 0xEE, 0xEF) && in(b(1), 0x80, 0xBF)))) {
      i += 3;
    } else if (left >= 4 && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) &&
               ((b(0) == 0xF0 && in(b(1), 0x90, 0xBF)) || (in(b(0), 0xF1, 0xF3) && in(b(1), 0x80, 0xBF)) ||
                (b(0) == 0xF4 && in(b(1), 0x80, 0x8F)))) {
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

TEST(Text, tells_well_formed_utf8_at_every_lead_and_every_place_in_a_word) {
  // Every lead byte with every second byte, and third bytes in and out of range, at each
  // offset around an eight-byte stretch of ASCII and at the very end of the text.
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      for (unsigned third : {0x41u, 0x80u, 0xBFu, 0xC0u}) {
        const std::string seq{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third),
                              '\x80'};
        for (std::size_t ascii : {0u, 5u, 8u, 13u}) {
          for (std::size_t take : {2u, 3u, 4u}) {
            const std::string s = std::string(ascii, 'a') + seq.substr(0, take);
            ASSERT_EQ(is_valid_utf8(s), well_formed(s)) << std::hex << lead << ' ' << second << ' ' << third
                                                        << " after " << std::dec << ascii << " taking " << take;
            ASSERT_EQ(is_valid_utf8(s + "abcdefghij"), well_formed(s + "abcdefghij"));
          }
        }
      }
    }
  }
}

// Texts of kana, kanji and ASCII with odd pieces set anywhere, across the sixteen-byte
// blocks the check takes at once.
TEST(Text, tells_well_formed_utf8_in_long_mixed_texts) {
  const std::array<std::string_view, 16> pieces = {
      "a", "契", "約", "ー", "\xEF\xBC\x91",            // ASCII and common three-byte characters
      "\xC3\xA9", "\xF0\x9F\x98\x80",              // two and four bytes
      "\xE0\xA4\x80", "\xED\x9F\xBF",              // the careful leads, well formed
      "\xE0\x80\x80", "\xED\xA0\x80",              // overlong, surrogate
      "\x80", "\xE5\x90", "\xE5", "\xFF", "\xEF\xBF\xBD"};  // stray, cut short, U+FFFD
  testing::MixedTexts texts(pieces, 5, 48, 12345);
  for (int round = 0; round < 200000; ++round) {
    const std::string s = texts.next();
    ASSERT_EQ(is_valid_utf8(s), well_formed(s)) << round;
  }
}

TEST(Text, a_set_of_needles_finds_what_searching_for_each_finds) {
  const std::array<std::string_view, 6> needles = {"署名", "甲：", "株", "Co.", "代表取締役", "\xE3\x80"};
  const text::NeedleSet set(needles);
  const std::vector<std::string> texts = {
      "", "署", "署名", "ご署名ください", "甲", "甲：山田", "甲は乙に", "株式会社", "ABC Co.", "ABC Co", "代表取締役社長",
      "代表者", "末尾に甲：", "\xE3\x80", "\xE3", "a\xE3\x80\x80" "b", "Co", "C", "署\xE5名",
      // Cut-short characters right before a needle: nothing may be stepped over.
      "\xE5" "Co.", "\xE5\x80" "Co.", "\xE5\x80\x80" "Co.", "\xF0\x9F\x98\x80" "株",
  };
  for (const std::string& t : texts) {
    // At every offset, so that a needle is met at the start, inside and at the very end.
    for (const std::string& padded : {t, "前" + t, "ab" + t + "後", t + "x"}) {
      SCOPED_TRACE(padded);
      EXPECT_EQ(set.found_in(padded), text::contains_any(padded, needles));
    }
  }
  EXPECT_TRUE(set.found_in("末尾に甲："));
  EXPECT_FALSE(set.found_in("甲は乙に対し"));
  // A needle that starts inside a character is still found there.
  const std::array<std::string_view, 1> inside = {"\x90\x8D"};  // the tail of 名
  EXPECT_TRUE(text::NeedleSet(inside).found_in("署名"));
  const std::array<std::string_view, 1> too_short = {"a"};
  EXPECT_THROW(text::NeedleSet{too_short}, std::invalid_argument);
}

// Needles of one, two, three and more bytes in texts of kana, blanks and ASCII, from every
// start: the block search must agree with the library's at every place of its blocks.
TEST(Text, find_bytes_finds_what_the_library_finds) {
  const std::array<std::string_view, 7> pieces = {"\u3000", " ", "あ", "契", "a", "\xE3\x80", "\x80"};
  const std::array<std::string_view, 7> needles = {
      "\u3000", "\u3000\u3000\u3000", " ", "   ", "あ\u3000", "\x80\x80", "\u3000\u3000\u3000\u3000\u3000\u3000"};
  testing::MixedTexts texts(pieces, 3, 40, 777);
  for (int round = 0; round < 20000; ++round) {
    const std::string s = texts.next();
    for (const std::string_view needle : needles) {
      for (std::size_t from = 0; from <= s.size() + 1; from += 1 + from / 8) {
        ASSERT_EQ(text::find_bytes(s, needle, from), std::string_view(s).find(needle, from))
            << round << " from " << from << " needle " << needle.size();
      }
    }
  }
}

TEST(Regex, backslash_s_is_the_programs_white_space_set) {
  const Regex re("^[\\s　]*第[\\d０-９]+条");
  EXPECT_TRUE(re.search("\u3000第３条（目的）"));
  EXPECT_TRUE(re.search("\u2028第3条"));
  EXPECT_FALSE(re.search("\u180E第3条"));  // not white space here, although PCRE2 says so
  const Regex any_space("a\\sb");
  EXPECT_TRUE(any_space.search("a\x1C" "b"));
  EXPECT_FALSE(any_space.search("a\u180Eb"));
}

TEST(Regex, a_text_checked_beforehand_matches_as_it_would_otherwise) {
  const Regex re("契約$");
  for (const std::string s : {"本契約", "本契約\xFF", "\xED\xA0\x80契約", "\xE5\xA5", "契約書", ""}) {
    EXPECT_EQ(re.search(CheckedText(s)), re.search(s)) << s;
  }
  EXPECT_TRUE(re.search(CheckedText("本契約")));
  EXPECT_FALSE(re.search("本契約\xFF"));     // malformed anywhere: no match, as PCRE2 would refuse it
  EXPECT_FALSE(re.search("\xED\xA0\x80契約"));
  EXPECT_FALSE(re.find("\xC0\x80契約").has_value());
  const std::string twice = "契約と契約";
  for (std::size_t start = 0; start <= twice.size() + 1; ++start) {
    const auto checked = re.find(CheckedText(twice), start);
    const auto unchecked = re.find(twice, start);  // PCRE2 refuses an offset inside a character
    ASSERT_EQ(checked.has_value(), unchecked.has_value()) << start;
    if (checked) {
      EXPECT_EQ(checked->begin, unchecked->begin) << start;
    }
  }
}

TEST(Regex, digits_are_unicode_decimal_digits) {
  const Regex re("^\\d+$");
  EXPECT_TRUE(re.search("１２"));
  EXPECT_TRUE(re.search("٣"));
  EXPECT_FALSE(re.search("十"));
}

TEST(Regex, replace_all_with_groups_left_to_right) {
  const Regex spaced("第[\\s　]+([\\d０-９一二三四五六七八九十百千〇零]+)[\\s　]+条");
  EXPECT_EQ(spaced.replace_all("第 1 条と第　十二　条", "第$1条"), "第1条と第十二条");
  const Regex blanks(" {3,}");
  EXPECT_EQ(blanks.replace_all("a   b       c  d", " "), "a b c  d");
  const Regex empty("x*");
  EXPECT_EQ(empty.replace_all("ab", "-"), "-a-b-");
}

TEST(Regex, replace_all_on_long_or_malformed_subjects) {
  const Regex blanks(" {3,}");
  // Many matches in one long subject: every match and the text between them is kept.
  std::string subject;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    subject += "語    ";
    expected += "語 ";
  }
  EXPECT_EQ(blanks.replace_all(subject, " "), expected);
  // Malformed UTF-8 never matches and comes back unchanged.
  const std::string malformed = "a   \xC3(   b";
  EXPECT_EQ(blanks.replace_all(malformed, " "), malformed);
  const std::string surrogate = "a   \xED\xA0\x80";
  EXPECT_EQ(blanks.replace_all(surrogate, " "), surrogate);
}

TEST(Regex, find_reports_groups_and_offsets) {
  const Regex re("(令和|平成)(元)?");
  const auto m = re.find("今日は令和元年");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->begin, std::string("今日は").size());
  ASSERT_EQ(m->groups.size(), 2u);
  EXPECT_EQ(*m->groups[0], "令和");
  EXPECT_EQ(*m->groups[1], "元");
  EXPECT_FALSE(re.find("なし"));
}

}  // namespace
}  // namespace pactline::text
