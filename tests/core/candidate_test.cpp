#include "app/core/candidate.h"

#include <gtest/gtest.h>

namespace pactline::core {
namespace {

TEST(FormattingCandidate, completes_colour_and_formatter_key_from_the_kind) {
  FormattingCandidate c("empty:3", CandidateType::REMOVE_EMPTY_PARAGRAPH, 3, -1, "", "");
  EXPECT_EQ(c.color, "#d9941a");
  EXPECT_EQ(c.formatter_key, "remove_empty_paragraph");
  EXPECT_EQ(c.label(), "空段落整理");
  EXPECT_TRUE(c.enabled);
  EXPECT_DOUBLE_EQ(c.confidence, 1.0);
  EXPECT_TRUE(c.extra.is_object());
  EXPECT_TRUE(c.extra.empty());
}

TEST(FormattingCandidate, kinds_tables_and_groups) {
  EXPECT_EQ(to_value(CandidateType::NORMALIZE_SPACE), "normalize_space");
  EXPECT_EQ(label_of(CandidateType::FONT_SIZE_UNIFY), "文字サイズ統一");
  EXPECT_EQ(CANDIDATE_COLORS[index_of(CandidateType::ARTICLE_HEADER)], "#2ca02c");
  EXPECT_EQ(candidate_type_from_value("indent_fix"), CandidateType::INDENT_FIX);
  EXPECT_FALSE(candidate_type_from_value("bullet_format"));
  EXPECT_TRUE(is_destructive(CandidateType::REMOVE_EXTRA_BREAK));
  EXPECT_FALSE(is_destructive(CandidateType::NORMALIZE_SPACE));
  EXPECT_TRUE(is_pdf_fix(CandidateType::NORMALIZE_SPACE));
  EXPECT_FALSE(is_pdf_fix(CandidateType::FONT_UNIFY));
}

TEST(FormattingCandidate, document_level_only_below_zero) {
  EXPECT_TRUE(FormattingCandidate("margin:0", CandidateType::MARGIN_FIX, -1, -1, "", "").is_document_level());
  EXPECT_FALSE(FormattingCandidate("ls:0", CandidateType::LINE_SPACING, 0, -1, "", "").is_document_level());
}

TEST(FormattingCandidate, locked_until_unlocked_and_unlocked_survives_toggles) {
  FormattingCandidate c("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "a   b", "a b");
  EXPECT_FALSE(c.is_locked());
  c.extra["protected"] = true;
  c.enabled = false;
  EXPECT_TRUE(c.is_locked());
  c.unlock();
  c.enabled = true;
  EXPECT_TRUE(c.is_unlocked());
  c.enabled = false;
  c.enabled = true;
  EXPECT_TRUE(c.is_unlocked());
  EXPECT_FALSE(c.is_locked());

  FormattingCandidate other("space:2", CandidateType::NORMALIZE_SPACE, 2, -1, "", "");
  EXPECT_FALSE(other.extra.contains("unlocked"));
}

TEST(FormattingCandidate, protection_reasons_fall_back_to_the_primary_reason) {
  FormattingCandidate c("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "", "");
  EXPECT_TRUE(c.protection_reasons().empty());
  c.extra["protection_reason"] = "tab";
  c.extra["protection_reasons"] = nlohmann::ordered_json::array();
  EXPECT_EQ(c.protection_reasons(), std::vector<std::string>{"tab"});
  c.extra["protection_reasons"] = {"signature", "alignment"};
  EXPECT_EQ(c.protection_reasons(), (std::vector<std::string>{"signature", "alignment"}));
}

TEST(Summarize, counts_overall_and_per_kind_in_first_occurrence_order) {
  std::vector<FormattingCandidate> list;
  list.emplace_back("space:0", CandidateType::NORMALIZE_SPACE, 0, -1, "", "");
  for (int i = 0; i < 3; ++i) list.emplace_back("font:1:" + std::to_string(i), CandidateType::FONT_UNIFY, 1, i, "", "");
  list[2].enabled = false;
  const CandidateSummary s = summarize(list);
  EXPECT_EQ(s.total, 4);
  EXPECT_EQ(s.enabled, 3);
  EXPECT_EQ(s.disabled, 1);
  ASSERT_EQ(s.per_type.size(), 2u);
  EXPECT_EQ(s.per_type[0].first, CandidateType::NORMALIZE_SPACE);
  EXPECT_EQ(s.per_type[0].second.total, 1);
  EXPECT_EQ(s.per_type[0].second.enabled, 1);
  EXPECT_EQ(s.per_type[1].first, CandidateType::FONT_UNIFY);
  EXPECT_EQ(s.per_type[1].second.total, 3);
  EXPECT_EQ(s.per_type[1].second.enabled, 2);

  const CandidateSummary empty = summarize({});
  EXPECT_EQ(empty.total, 0);
  EXPECT_TRUE(empty.per_type.empty());
}

}  // namespace
}  // namespace pactline::core
