#include "app/services/analyzers/space_analyzer.h"

#include <gtest/gtest.h>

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

TEST(SpaceAnalyzer, candidates_carry_the_protection_verdict) {
  const auto doc = doc_of(para("本文   です") + para("") + para("     ") + para("乙　　　　印") +
                          "<w:p><w:r><w:t>項目</w:t><w:tab/><w:t xml:space=\"preserve\">値   です</w:t></w:r></w:p>" +
                          para("変更なし"));
  const auto found = SpaceAnalyzer().analyze(doc, StyleOptions::object());
  ASSERT_EQ(found.size(), 4u);

  EXPECT_EQ(found[0].id, "space:0");
  EXPECT_TRUE(found[0].enabled);
  EXPECT_EQ(found[0].reason, "連続する空白を整理");
  EXPECT_EQ(found[0].after_text, "本文 です");
  EXPECT_EQ(found[0].extra.dump(),
            R"({"normalized":"本文 です","protected":false,"protection_reason":null,"protection_reasons":[]})");

  EXPECT_EQ(found[1].id, "space:2");
  EXPECT_EQ(found[1].after_text, " ");
  EXPECT_TRUE(found[1].enabled);

  EXPECT_EQ(found[2].id, "space:3");
  EXPECT_FALSE(found[2].enabled);
  EXPECT_EQ(found[2].after_text, "乙\u3000印");
  EXPECT_EQ(found[2].reason, "署名欄・会社名欄の可能性があるため、初期状態では除外しています");
  EXPECT_EQ(found[2].extra["protection_reason"], "signature");
  EXPECT_EQ(found[2].extra["protection_reasons"].dump(), R"(["signature","alignment"])");
  EXPECT_TRUE(found[2].is_locked());

  EXPECT_EQ(found[3].id, "space:4");
  EXPECT_FALSE(found[3].enabled);
  EXPECT_EQ(found[3].reason, "タブ文字を含むため位置合わせの可能性。初期状態では除外しています");
}

}  // namespace
}  // namespace pactline::analyzers
