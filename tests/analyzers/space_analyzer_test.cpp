/*
 * Checks how SpaceAnalyzer tidies blanks: the text it produces, the byte ranges it deletes, the
 * quick test that spares untouched texts the full work, and the proposals it makes from them. The
 * deletions and the quick test are each compared with a slower, plainer computation of the same
 * answer. A change to the blank rules therefore has to be made in those reference versions as
 * well.
 */
#include "app/services/analyzers/space_analyzer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "app/core/text_rules.h"

#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using testing::doc_of;
using testing::para;

TEST(SpaceAnalyzer, normalize_rules) {
  struct Row {
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      {"本契約は第 5 条に定める", "本契約は第5条に定める"},
      {"第\u3000５\u3000条", "第５条"},
      {"第 十二 条", "第十二条"},
      {"第1 条と第 1条", "第1 条と第 1条"},
      {"a  b", "a  b"},
      {"a   b", "a b"},
      {"a       b", "a b"},
      {"a\u3000\u3000\u3000b", "a\u3000b"},
      {"a \u3000 b", "a \u3000 b"},
      {"a  \u3000\u3000\u3000  b", "a  \u3000  b"},
      {"a\t\t\tb", "a\t\t\tb"},
      {"第 1 条   本文", "第1条 本文"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(SpaceAnalyzer::normalize(row.input), row.expected);
  }
}

// The deletions are the three replacements, applied in order, and delete blanks only.
TEST(SpaceAnalyzer, normalization_is_a_set_of_blank_deletions) {
  const auto by_replacement = [](std::string_view t) {
    static const text::Regex article(RE_ARTICLE_SPACED);
    static const text::Regex half(RE_HALFSP_3PLUS);
    static const text::Regex full(RE_FULLSP_3PLUS);
    // The innermost call runs first: article numbers, then half-width blanks, then full-width
    // ones.
    return full.replace_all(half.replace_all(article.replace_all(t, "第$1条"), " "), "\u3000");
  };
  std::vector<std::string> texts = {
      "第   1   条",  "第 1 条 第 2 条   第\u3000三\u3000条", "a   第\t1\n条    b", "\u3000\u3000\u3000第\u3000一\u3000条\u3000\u3000\u3000",
      "  \u3000   \u3000\u3000\u3000 ", "第 1 第 2 条", "", "     ",
      // Only a 第 directly followed by a blank starts the spaced form, however far in it comes.
      "第1条及び第\u2028２\u2028条", "第5条の第", "第", "第x第 十 条", "第 1 条\xFF",
  };
  // The corpus is optional. Without a directory the test runs on the texts listed above, and files
  // that cannot be opened are skipped.
  if (const std::string dir = testing::corpus_dir(); !dir.empty()) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".docx") continue;
      try {
        const auto doc = docx::WordDocument::open(entry.path().string());
        for (const auto& p : doc.paragraphs()) texts.push_back(p.text());
      } catch (const std::exception&) {
      }
    }
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    const auto deletions = SpaceAnalyzer::normalize_deletions(t);
    // The ranges are byte offsets that must be non-empty, in ascending order and free of overlap,
    // so a caller can delete them in one pass.
    std::size_t previous_end = 0;
    for (const auto& [begin, end] : deletions) {
      EXPECT_LE(previous_end, begin);
      EXPECT_LT(begin, end);
      ASSERT_LE(end, t.size());
      // The loop has no step of its own because decode_next moves pos past the character it reads.
      for (std::size_t pos = begin; pos < end;) EXPECT_TRUE(text::is_space(text::decode_next(t, pos)));
      previous_end = end;
    }
    EXPECT_EQ(SpaceAnalyzer::normalize(t), by_replacement(t));
    // The cheap test in front of the patterns may pass over a text only when they change nothing.
    if (!SpaceAnalyzer::may_change(t)) {
      EXPECT_EQ(SpaceAnalyzer::normalize(t), t);
    }
  }
}

// The cheap test reads its marks sixteen bytes at a time: wherever they fall, it says what
// searching for each of them says.
TEST(SpaceAnalyzer, the_cheap_test_finds_its_marks_at_every_offset) {
  const auto by_search = [](std::string_view t) {
    return (t.find("条") != std::string_view::npos && core::has_spaced_article_start(t)) ||
           t.find("   ") != std::string_view::npos || t.find("\u3000\u3000\u3000") != std::string_view::npos;
  };
  // Besides whole marks the list has near misses, such as two blanks or a mixed sequence, and the
  // cut-off first bytes of a multi-byte character, which must not be taken for a match.
  const std::vector<std::string> marks = {
      "   ", "  ", "\u3000\u3000\u3000", "\u3000\u3000", "\u3000 \u3000\u3000", " \u3000  ", "第 1 条", "第 1",
      "条", "第\u30001", "第1条", "\xE3\x80", "\xE7\xAC", "第", "\u3000\u3000\u3000\u3000",
      " a  ", "\u3000\u3000あ\u3000",
  };
  for (const std::string& mark : marks) {
    // Forty starting positions cover more than two blocks of sixteen bytes, so each mark begins at
    // every place in a block and also straddles a boundary. The lengths after it place it at the
    // very end of the text or with more than a full block following.
    for (std::size_t before = 0; before < 40; ++before) {
      for (const std::size_t after : {0u, 1u, 2u, 17u}) {
        const std::string t = std::string(before, 'a') + mark + std::string(after, 'b');
        SCOPED_TRACE(t);
        EXPECT_EQ(SpaceAnalyzer::may_change(t), by_search(t));
        // Wrapping the text in a spaced article start and a closing 条 makes the article condition
        // hold in each case, including those where the mark alone would not trigger it.
        const std::string with_heading = "第 2" + t + "条";
        EXPECT_EQ(SpaceAnalyzer::may_change(with_heading), by_search(with_heading));
      }
    }
  }
}

TEST(SpaceAnalyzer, candidates_carry_the_protection_verdict) {
  const auto doc = doc_of(para("本文   です") + para("") + para("     ") + para("乙　　　　印") +
                          "<w:p><w:r><w:t>項目</w:t><w:tab/><w:t xml:space=\"preserve\">値   です</w:t></w:r></w:p>" +
                          para("変更なし"));
  const auto found = SpaceAnalyzer().analyze(doc, StyleOptions());
  // The empty paragraph and the last one have nothing to tidy, so the ids are 0, 2, 3 and 4. A
  // paragraph of blanks only is still proposed and keeps one blank.
  ASSERT_EQ(found.size(), 4u);

  EXPECT_EQ(found[0].id, "space:0");
  EXPECT_TRUE(found[0].enabled);
  EXPECT_EQ(found[0].reason, "連続する空白を整理");
  EXPECT_EQ(found[0].after_text, "本文 です");
  EXPECT_EQ(core::extra_json(found[0]).dump(),
            R"({"normalized":"本文 です","protected":false,"protection_reason":null,"protection_reasons":[]})");

  EXPECT_EQ(found[1].id, "space:2");
  EXPECT_EQ(found[1].after_text, " ");
  EXPECT_TRUE(found[1].enabled);

  EXPECT_EQ(found[2].id, "space:3");
  // A protected paragraph is proposed all the same, with its tidied text ready, but switched off.
  // Its reason text explains the exclusion instead of the change.
  EXPECT_FALSE(found[2].enabled);
  EXPECT_EQ(found[2].after_text, "乙\u3000印");
  EXPECT_EQ(found[2].reason, "署名欄・会社名欄の可能性があるため、初期状態では除外しています");
  EXPECT_EQ(core::extra_json(found[2])["protection_reason"], "signature");
  // All reasons that apply are listed, and the first of them is the one given as protection_reason
  // and used for the message.
  EXPECT_EQ(core::extra_json(found[2])["protection_reasons"].dump(), R"(["signature","alignment"])");
  EXPECT_TRUE(found[2].is_locked());

  EXPECT_EQ(found[3].id, "space:4");
  // The tab element counts as a tab in the paragraph's text, and that alone protects it: the three
  // blanks after 値 would otherwise be reduced as in the first paragraph.
  EXPECT_FALSE(found[3].enabled);
  EXPECT_EQ(found[3].reason, "タブ文字を含むため位置合わせの可能性。初期状態では除外しています");
}

}  // namespace
}  // namespace pactline::analyzers
