/*
 * Checks which paragraphs LayoutProtectionAnalyzer marks as laid out by hand, and for what
 * reasons. Each row is a document of one paragraph, whose verdict must list the expected reasons
 * in order, be protected exactly when there are some, and give the first as the primary one. The
 * reason codes are also the keys for the Japanese labels and descriptions.
 */
#include "app/services/analyzers/layout_protection_analyzer.h"

#include <gtest/gtest.h>

#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::analyzers {
namespace {

using testing::doc_of;
using testing::para;
using Reasons = std::vector<std::string>;

TEST(LayoutProtectionAnalyzer, reasons_in_priority_order_per_paragraph) {
  struct Row {
    const char* name;
    std::string body;
    Reasons reasons;
  };
  // The light keyword 甲 only counts in short paragraphs: one 甲 and 29 letters make 30 characters,
  // the longest that still matches.
  const std::string thirty_with_kou = "甲" + std::string(29, 'a');
  // Five letters, four blanks and 41 letters make 50, the longest text in which a gap counts as
  // alignment.
  const std::string fifty = std::string(5, 'a') + "    " + std::string(41, 'b');  // 50 characters
  const std::string fiftyone = std::string(5, 'a') + "    " + std::string(42, 'b');
  // A gap needs four blanks in a row, and ASCII and ideographic ones add up, so two of each are
  // enough. Strong keywords and company forms ignore length. A tab stop counts even when it only
  // clears one, and a negative first line is a hanging indent, but a hanging of zero is not. A
  // paragraph of blanks alone has no reason.
  const Row rows[] = {
      {"tab and hanging", "<w:p><w:pPr><w:ind w:left=\"420\" w:hanging=\"420\"/></w:pPr><w:r><w:t>a</w:t><w:tab/>"
                          "<w:t>b</w:t></w:r></w:p>", {"tab", "hanging"}},
      {"30 characters with 甲", para(thirty_with_kou), {"signature"}},
      {"31 characters with 甲", para(thirty_with_kou + "a"), {}},
      {"甲は cancels the light keyword", para("甲は乙に通知する"), {}},
      {"strong keyword ignores length", para(std::string(60, 'x') + "署名" + std::string(60, 'x')), {"signature"}},
      {"company form at any length", para(std::string(80, 'x') + "株式会社"), {"signature"}},
      {"half-width company abbreviation", para("(株)サンプル"), {"signature"}},
      {"seal line", para("乙　　　　印"), {"signature", "alignment"}},
      {"three blanks are no alignment", para("項目   値"), {}},
      {"two ascii and two ideographic", para("項目  　　値"), {"alignment"}},
      {"50 characters with a gap", para(fifty), {"alignment"}},
      {"51 characters with a gap", para(fiftyone), {}},
      {"leading blanks count", para("    見出し"), {"alignment"}},
      {"clearing tab stop", para("本文です", "<w:tabs><w:tab w:val=\"clear\" w:pos=\"840\"/></w:tabs>"), {"tab"}},
      {"hanging of zero", para("本文です", "<w:ind w:hanging=\"0\"/>"), {}},
      {"negative first line", para("本文です", "<w:ind w:firstLine=\"-210\"/>"), {"hanging"}},
      {"empty paragraph", para(""), {}},
      {"blanks only", para("     "), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto doc = doc_of(row.body);
    const auto result = LayoutProtectionAnalyzer().analyze(doc);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].reasons, row.reasons);
    EXPECT_EQ(result[0].is_protected, !row.reasons.empty());
    // primary_reason() is asked for only when there is a reason to return.
    if (!row.reasons.empty()) {
      EXPECT_EQ(result[0].primary_reason(), row.reasons.front());
    }
  }
}

TEST(LayoutProtectionAnalyzer, labels_and_descriptions) {
  EXPECT_EQ(protection_label("tab"), "タブ保護");
  EXPECT_EQ(protection_label("alignment"), "位置合わせ保護");
  EXPECT_EQ(protection_description("signature"), "署名欄・会社名欄の可能性があるため、初期状態では除外しています");
  // An unknown code gives no label rather than the code itself.
  EXPECT_FALSE(protection_label("other"));
}

}  // namespace
}  // namespace pactline::analyzers
