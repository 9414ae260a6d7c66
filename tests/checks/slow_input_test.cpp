// Inputs whose size only hurts a check that rescans a paragraph per citation, definition or
// year: each runs far within the test's timeout when the checks are linear, and far beyond
// it when they are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/checks/contract_checker.h"

namespace pactline::checks {
namespace {

std::vector<std::string> between_two_articles(std::string middle) {
  return {"第1条（目的）", std::move(middle), "第2条（定義）", "本文。"};
}

std::size_t count_kind(const std::vector<core::Finding>& findings, std::string_view kind) {
  std::size_t n = 0;
  for (const auto& f : findings) n += f.kind == kind;
  return n;
}

TEST(ChecksSlowInput, one_paragraph_of_four_megabytes_of_citations) {
  std::string middle;
  for (int i = 0; middle.size() < (4u << 20); ++i) middle += "第" + std::to_string(i % 9 + 2) + "条及び前条、";
  const auto findings = check_contract(between_two_articles(middle));
  // 第3条 to 第10条 are missing, each once; 前条 stands in the first article.
  EXPECT_EQ(count_kind(findings, core::FINDING_CITATION_MISSING), 8u);
  EXPECT_EQ(count_kind(findings, core::FINDING_CITATION_PREVIOUS), 1u);
}

TEST(ChecksSlowInput, one_paragraph_of_another_laws_citation_list) {
  std::string middle = "民法";
  for (int i = 0; middle.size() < (4u << 20); ++i) middle += "第" + std::to_string(i + 3) + "条第1項及び";
  middle += "第3条の規定による。";
  EXPECT_EQ(count_kind(check_contract(between_two_articles(middle)), core::FINDING_CITATION_MISSING), 0u);
}

TEST(ChecksSlowInput, one_paragraph_of_many_definitions_and_years) {
  std::string middle;
  for (int i = 0; i < 100000; ++i) middle += "甲（以下「用語" + std::to_string(i) + "」という。）は令和7年、";
  const auto findings = check_contract(between_two_articles(middle));
  // Only terms that no later definition contains go unused: 用語99999 and its like.
  EXPECT_GT(count_kind(findings, core::FINDING_DEFINITION_UNUSED), 0u);
  EXPECT_LT(count_kind(findings, core::FINDING_DEFINITION_UNUSED), 100000u);
}

TEST(ChecksSlowInput, many_paragraphs_of_citations) {
  std::vector<std::string> texts;
  for (int a = 1; a <= 2000; ++a) {
    texts.push_back("第" + std::to_string(a) + "条（目的）");
    std::string body;
    for (int k = 0; k < 12; ++k) body += "第" + std::to_string(a) + "条及び前条、";
    texts.push_back(body + "による。");
  }
  const auto findings = check_contract(texts);
  EXPECT_EQ(count_kind(findings, core::FINDING_CITATION_MISSING), 0u);
  EXPECT_EQ(count_kind(findings, core::FINDING_CITATION_PREVIOUS), 1u);
}

}  // namespace
}  // namespace pactline::checks
