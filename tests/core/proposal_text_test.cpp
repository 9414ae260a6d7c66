#include "app/core/proposal_text.h"

#include <gtest/gtest.h>

namespace pactline::core {
namespace {

FormattingCandidate make(CandidateType type, std::string before = "本文", std::string after = "本文") {
  return FormattingCandidate("x:0", type, 0, -1, before, after);
}

TEST(ProposalText, says_what_each_kind_changes) {
  struct Row {
    const char* name;
    FormattingCandidate candidate;
    std::string expected;
  };
  auto font = make(CandidateType::FONT_UNIFY);
  font.data = FontUnifyData{"ＭＳ 明朝", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ ゴシック"};
  auto east_asia = make(CandidateType::FONT_UNIFY);
  east_asia.data = FontUnifyData{"", "Century", "ＭＳ 明朝", "游明朝"};
  auto latin = make(CandidateType::FONT_UNIFY);
  latin.data = FontUnifyData{"Century", "Arial"};
  auto both = make(CandidateType::FONT_UNIFY);
  both.data = FontUnifyData{"Century", "Arial", "ＭＳ 明朝", "ＭＳ ゴシック"};
  auto size = make(CandidateType::FONT_SIZE_UNIFY);
  size.data = FontSizeData{10.5, 14};
  auto unset_size = make(CandidateType::FONT_SIZE_UNIFY);
  unset_size.data = FontSizeData{10.5, 0};
  auto spacing = make(CandidateType::LINE_SPACING);
  spacing.data = LineSpacingData{1.15, 1.0};
  auto fixed = make(CandidateType::LINE_SPACING);
  fixed.data = LineSpacingData{1.15, 18 * 12700.0};
  auto indent = make(CandidateType::INDENT_FIX);
  indent.data = IndentData{0, 21 * 12700};
  auto join = make(CandidateType::REMOVE_EXTRA_BREAK, "甲は乙に", "甲は乙に対し通知する。");
  join.data = BreakData{1, "甲は乙に対し通知する。", "対し通知する。"};
  auto space = make(CandidateType::NORMALIZE_SPACE, "本文   です", "本文 です");
  space.data = SpaceData{"本文 です", false, std::nullopt, {}};
  const Row rows[] = {
      {"font", font, "ＭＳ ゴシック → ＭＳ 明朝"},
      {"east asian face only", east_asia, "和文 游明朝 → ＭＳ 明朝"},
      {"latin face only", latin, "欧文 Arial → Century"},
      {"each script its own", both, "和文 ＭＳ ゴシック → ＭＳ 明朝、欧文 Arial → Century"},
      {"size", size, "14pt → 10.5pt"},
      {"size unset", unset_size, "（指定なし） → 10.5pt"},
      {"spacing", spacing, "行間 1.0 → 1.15"},
      {"fixed spacing", fixed, "行間 固定18pt → 1.15"},
      {"indent", indent, "左インデント 21pt → 0pt"},
      {"heading", make(CandidateType::ARTICLE_HEADER), "見出しを太字に"},
      {"join", join, "次の段落と結合：甲は乙に対し通知する。"},
      {"empty", make(CandidateType::REMOVE_EMPTY_PARAGRAPH, "", ""), "空段落を削除"},
      {"space", space, "空白 2 字を削除：本文 です"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(change_summary(row.candidate), row.expected);
  }
  const std::string long_text(60, 'a');
  auto long_join = make(CandidateType::REMOVE_EXTRA_BREAK, "a", long_text);
  EXPECT_EQ(change_summary(long_join), "次の段落と結合：" + std::string(40, 'a') + "…");
}

TEST(ProposalText, states) {
  auto c = make(CandidateType::NORMALIZE_SPACE);
  EXPECT_EQ(state_label(proposal_state(c)), "対象");
  c.enabled = false;
  EXPECT_EQ(state_label(proposal_state(c)), "除外");
  c.data = SpaceData{"本文", true, "signature", {"signature"}};
  EXPECT_EQ(state_label(proposal_state(c)), "保護");
  c.unlock();
  EXPECT_EQ(state_label(proposal_state(c)), "除外");
}

TEST(ProposalText, each_paragraph_belongs_to_the_article_above_it) {
  std::vector<ParagraphStyle> ps(11);
  ps[0].text = "業務委託契約書";
  ps[1].text = "第 1 条（目的）";  // as pasted text has it
  ps[2].text = "本契約は、第2条に定める。";
  ps[3].text = "　第２条　秘密保持";
  ps[4].text = "第3条 甲は、乙に対し、本契約に基づく業務の遂行に必要な資料を提供する。";
  ps[5].text = "第5条の規定により";  // a citation, not a heading
  ps[6].text = "";
  ps[7].text = "第2章　雑則";  // a chapter ends the article
  ps[8].text = "（定義）";
  ps[9].text = "第四条　この契約において、";
  ps[10].text = "一　甲";
  const std::vector<std::string> expected = {"", "第1条（目的）", "第1条（目的）", "第２条　秘密保持",
                                             "第3条", "第3条", "第3条", "", "", "第四条（定義）", "第四条（定義）"};
  EXPECT_EQ(article_labels(ps), expected);
}

}  // namespace
}  // namespace pactline::core
