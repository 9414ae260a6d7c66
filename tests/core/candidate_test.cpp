/*
 * Covers the formatting candidate record and what surrounds it: the table of kinds, the typed data
 * each kind carries, the colour legend, the shared text type and the summary counts. A candidate
 * stores its kind and takes colour, label and formatter key from the table by that kind. Its data
 * is a variant, read through accessors that fall back when it holds nothing or another kind's
 * data, and written out by extra_json. Several tests compare dumped text, so the order of JSON
 * members is part of what they fix.
 */
#include "app/core/candidate.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/kind_legend.h"

namespace pactline::core {
namespace {

TEST(FormattingCandidate, completes_colour_and_formatter_key_from_the_kind) {
  // Only id, kind and position are given; the other values checked below come from the kind's
  // table row or from the record's defaults.
  FormattingCandidate c("empty:3", CandidateType::REMOVE_EMPTY_PARAGRAPH, 3, -1, "", "");
  EXPECT_EQ(c.color(), "#d9941a");
  EXPECT_EQ(c.formatter_key(), "remove_empty_paragraph");
  EXPECT_EQ(c.label(), "空段落整理");
  EXPECT_TRUE(c.enabled);
  EXPECT_DOUBLE_EQ(c.confidence, 1.0);
  // A new candidate has no data, which extra_json writes as an empty object and not as null.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(c.data));
  EXPECT_EQ(extra_json(c).dump(), "{}");
}

TEST(FormattingCandidate, extra_names_each_kinds_members_in_their_order) {
  struct Row {
    const char* name;
    CandidateType type;
    CandidateData data;
    const char* expected;
  };
  // The East Asian font members appear only when they are set, while an unset margin or protection
  // reason is written as null. Sizes and spacings are doubles, so 12 becomes 12.0; margins and
  // indents are integers and stay as they are.
  const Row rows[] = {
      {"font, Latin face only", CandidateType::FONT_UNIFY, FontUnifyData{"Century", "Arial"},
       R"({"target_font":"Century","src_font":"Arial"})"},
      {"font, both faces", CandidateType::FONT_UNIFY, FontUnifyData{"", "Arial", "ＭＳ 明朝", "游明朝"},
       R"({"target_font":"","src_font":"Arial","target_east_asia_font":"ＭＳ 明朝","src_east_asia_font":"游明朝"})"},
      {"size", CandidateType::FONT_SIZE_UNIFY, FontSizeData{10.5, 12}, R"({"target_pt":10.5,"src_pt":12.0})"},
      {"spacing", CandidateType::LINE_SPACING, LineSpacingData{1.15, 1}, R"({"target":1.15,"src":1.0})"},
      {"margins", CandidateType::MARGIN_FIX, MarginData{2, {1440, std::nullopt, 0, -5}},
       R"({"section_index":2,"current":{"top":1440,"bottom":null,"left":0,"right":-5}})"},
      {"heading", CandidateType::ARTICLE_HEADER, ArticleHeaderData{"keep_notation"},
       R"({"article_style":"keep_notation"})"},
      {"indent", CandidateType::INDENT_FIX, IndentData{0, 266700}, R"({"target_emu":0,"src_emu":266700})"},
      {"join", CandidateType::REMOVE_EXTRA_BREAK, BreakData{4, "前後", "後"},
       R"({"next_index":4,"merged_text":"前後","back_text":"後"})"},
      {"empty", CandidateType::REMOVE_EMPTY_PARAGRAPH, EmptyParagraphData{3, 2}, R"({"group_start":3,"group_size":2})"},
      {"space, protected", CandidateType::NORMALIZE_SPACE, SpaceData{"a b", true, "tab", {"tab", "alignment"}},
       R"({"normalized":"a b","protected":true,"protection_reason":"tab","protection_reasons":["tab","alignment"]})"},
      {"space, free", CandidateType::NORMALIZE_SPACE, SpaceData{"a b", false, std::nullopt, {}},
       R"({"normalized":"a b","protected":false,"protection_reason":null,"protection_reasons":[]})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FormattingCandidate c("x:0", row.type, 0, -1, "", "");
    c.data = row.data;
    // Compares the text and not the parsed value, because a parsed comparison could miss a changed
    // member order.
    EXPECT_EQ(extra_json(c).dump(), row.expected);
  }
}

TEST(KindLegend, names_each_colour_group_by_its_kinds_in_packing_order) {
  const std::vector<LegendEntry> legend = kind_legend();
  // Three groups of kinds and one entry for excluded or protected candidates. An assert, since a
  // longer legend would run past the expected array.
  ASSERT_EQ(legend.size(), 4u);
  // The legend's colours are its own and differ from those in the table of kinds. Margins share
  // the blue of the font kinds there but are not named in this text.
  const std::pair<const char*, const char*> expected[] = {
      {"● フォント/サイズ/行間", "#5b8def"},
      {"● 条見出し/インデント", "#5fb56f"},
      {"● 改行/空段落/空白", "#e0a850"},
      {"除外/保護", "#9aa0a6"},
  };
  for (std::size_t i = 0; i < legend.size(); ++i) {
    EXPECT_EQ(legend[i].text, expected[i].first);
    EXPECT_EQ(legend[i].color, expected[i].second);
  }
}

TEST(SharedText, stretches_share_their_block_and_outlive_the_text_they_came_from) {
  SharedText stretch;
  SharedText empty_stretch;
  {
    std::string body = "第1条（目的）本契約は";
    const SharedText whole(body);
    // Overwrites the source in place with the same length, so a SharedText that merely pointed
    // into it would now read as x's.
    body.assign(body.size(), 'x');  // the text holds its own copy
    // Offsets and lengths are in bytes: 第1条 is 3 + 1 + 3 = 7.
    stretch = whole.slice(0, std::string("第1条").size());
    // An empty stretch may start exactly at the end; one byte further throws, as checked below,
    // even with length zero.
    empty_stretch = whole.slice(whole.size(), 0);
    const SharedText tail = whole.slice(stretch.size(), whole.size() - stretch.size());
    EXPECT_EQ(tail, "（目的）本契約は");
    EXPECT_EQ(tail.data(), whole.data() + stretch.size());  // no copy
    // Three bytes make up the one full-width bracket. Slicing a slice counts from the start of
    // that slice, not of the block.
    EXPECT_EQ(tail.slice(0, 3).view(), "（");
    // Starting at 1 with the full length reaches one byte past the end. The cast to void marks the
    // result as unused on purpose.
    EXPECT_THROW((void)whole.slice(1, whole.size()), std::out_of_range);
    EXPECT_THROW((void)whole.slice(whole.size() + 1, 0), std::out_of_range);
  }
  // By now the block's first owners, whole and tail, are gone; the two stretches declared outside
  // are all that remain.
  EXPECT_EQ(stretch, "第1条");  // the block lives while a stretch of it does
  EXPECT_TRUE(empty_stretch.empty());
  EXPECT_EQ(empty_stretch, "");

  SharedText copy = stretch;
  SharedText moved = std::move(stretch);
  EXPECT_TRUE(stretch.empty());  // NOLINT(bugprone-use-after-move): a text moved from reads as empty
  EXPECT_EQ(stretch.view(), "");
  const SharedText& same = copy;
  // Both names mean one object, so an assignment that let go of the old block before taking the
  // new one would lose the text.
  copy = same;  // assigning a text to itself keeps it
  EXPECT_EQ(copy, moved);
  // Gives moved a new block; copy shared the old one and must not change with it.
  moved = SharedText("他");
  EXPECT_EQ(copy, "第1条");
  EXPECT_EQ(moved, std::string("他"));
}

TEST(CandidateKinds, row_i_describes_kind_i_with_its_fixed_texts) {
  struct Row {
    CandidateType type;
    const char* value;
    const char* rule_key;
    const char* label;
    const char* color;
    const char* marker_label;
    bool destructive;
    bool pdf_fix;
  };
  // Written out in full instead of being derived from the table, so an edit to the table shows up
  // here. The rule key equals the value in all rows but the last, where normalize_space belongs to
  // the rule remove_extra_space.
  const Row rows[] = {
      {CandidateType::FONT_UNIFY, "font_unify", "font_unify", "フォント統一", "#1f6feb", "●フォント", false, false},
      {CandidateType::FONT_SIZE_UNIFY, "font_size_unify", "font_size_unify", "文字サイズ統一", "#1f6feb", "●サイズ",
       false, false},
      {CandidateType::LINE_SPACING, "line_spacing", "line_spacing", "行間統一", "#1f6feb", "●行間", false, false},
      {CandidateType::MARGIN_FIX, "margin_fix", "margin_fix", "余白調整", "#1f6feb", "●余白", false, false},
      {CandidateType::ARTICLE_HEADER, "article_header", "article_header", "条見出し整形", "#2ca02c", "●条見出し", false,
       false},
      {CandidateType::INDENT_FIX, "indent_fix", "indent_fix", "インデント整理", "#2ca02c", "●インデント", false, false},
      {CandidateType::REMOVE_EXTRA_BREAK, "remove_extra_break", "remove_extra_break", "不要改行整理", "#d9941a",
       "●改行整理", true, true},
      {CandidateType::REMOVE_EMPTY_PARAGRAPH, "remove_empty_paragraph", "remove_empty_paragraph", "空段落整理",
       "#d9941a", "●空段落", true, true},
      {CandidateType::NORMALIZE_SPACE, "normalize_space", "remove_extra_space", "空白整理", "#d9941a", "●空白", false,
       true},
  };
  // Checked first because the loop indexes both tables by the same i.
  ASSERT_EQ(std::size(rows), CANDIDATE_KINDS.size());
  for (std::size_t i = 0; i < CANDIDATE_KINDS.size(); ++i) {
    const CandidateKind& k = CANDIDATE_KINDS[i];
    SCOPED_TRACE(std::string(k.value));
    // Tables such as CANDIDATE_COLORS are indexed by index_of, so a kind's position in the table
    // must equal its index.
    EXPECT_EQ(index_of(k.type), i);
    EXPECT_EQ(k.type, rows[i].type);
    EXPECT_EQ(k.value, rows[i].value);
    EXPECT_EQ(k.rule_key, rows[i].rule_key);
    EXPECT_EQ(k.label, rows[i].label);
    EXPECT_EQ(k.color, rows[i].color);
    EXPECT_EQ(k.marker_label, rows[i].marker_label);
    EXPECT_EQ(k.destructive, rows[i].destructive);
    EXPECT_EQ(k.pdf_fix, rows[i].pdf_fix);
    EXPECT_EQ(ALL_CANDIDATE_TYPES[i], k.type);
    // The way back from rule to kind works only while no two kinds share a rule key.
    EXPECT_EQ(candidate_type_from_rule(k.rule_key), k.type);
  }
  // These counts match the rows marked true above: the two removing kinds are destructive, and the
  // PDF fixes are those two plus space clean-up.
  EXPECT_EQ(DESTRUCTIVE_TYPES.size(), 2u);
  EXPECT_EQ(PDF_FIX_TYPES.size(), 3u);
}

TEST(FormattingCandidate, typed_data_reads_with_fallbacks_and_writes_the_cli_object) {
  FormattingCandidate size("size:0:0", CandidateType::FONT_SIZE_UNIFY, 0, 0, "", "");
  // Without data the target size falls back to 10.5 points, the same number as the default
  // font_size setting.
  EXPECT_DOUBLE_EQ(size.target_pt(), 10.5);
  size.data = FontSizeData{12.0, 10.5};
  EXPECT_DOUBLE_EQ(size.target_pt(), 12.0);
  EXPECT_EQ(extra_json(size).dump(), R"({"target_pt":12.0,"src_pt":10.5})");

  FormattingCandidate font("font:0:0", CandidateType::FONT_UNIFY, 0, 0, "", "");
  EXPECT_EQ(font.target_font(), "");
  // Data of another kind is not read as this kind's.
  font.data = IndentData{0, 266700};
  EXPECT_EQ(font.target_font(), "");
  EXPECT_EQ(font.target_indent_emu(), 0);

  FormattingCandidate margin("margin:0", CandidateType::MARGIN_FIX, -1, -1, "", "");
  margin.data = MarginData{0, {1440, std::nullopt, 0, 914400}};
  EXPECT_EQ(extra_json(margin).dump(),
            R"({"section_index":0,"current":{"top":1440,"bottom":null,"left":0,"right":914400}})");

  FormattingCandidate space("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "", "");
  // A pointer is returned so that "no data" differs from an empty normalized text.
  EXPECT_EQ(space.normalized_text(), nullptr);
  space.data = SpaceData{"甲 乙", true, "tab", {"tab"}};
  // Unlocking leaves protected and its reasons in place and adds a member at the end; the rows of
  // the earlier test, never unlocked, do not have it.
  space.unlock();
  EXPECT_EQ(extra_json(space).dump(),
            R"({"normalized":"甲 乙","protected":true,"protection_reason":"tab","protection_reasons":["tab"],)"
            R"("unlocked":true})");

  // The larger kinds' data sits apart from the record: a copy has its own, and a record
  // moved from reads as the kind's defaults rather than as anything else.
  FormattingCandidate copy = space;
  // Changes only the copy; if the two shared their data, the original would read 丙 as well.
  copy.data = SpaceData{"丙", false, std::nullopt, {}};
  EXPECT_EQ(*space.normalized_text(), "甲 乙");
  EXPECT_EQ(*copy.normalized_text(), "丙");
  FormattingCandidate moved = std::move(space);
  EXPECT_EQ(*moved.normalized_text(), "甲 乙");
  // A temporary copy has to write the same object as the record it was made from.
  EXPECT_EQ(extra_json(margin).dump(), extra_json(FormattingCandidate(margin)).dump());
}

TEST(FormattingCandidate, kinds_tables_and_groups) {
  EXPECT_EQ(to_value(CandidateType::NORMALIZE_SPACE), "normalize_space");
  EXPECT_EQ(label_of(CandidateType::FONT_SIZE_UNIFY), "文字サイズ統一");
  EXPECT_EQ(CANDIDATE_COLORS[index_of(CandidateType::ARTICLE_HEADER)], "#2ca02c");
  EXPECT_EQ(candidate_type_from_value("indent_fix"), CandidateType::INDENT_FIX);
  // The settings have a rule of this name, but no candidate kind goes with it, so the lookup comes
  // back empty.
  EXPECT_FALSE(candidate_type_from_value("bullet_format"));
  EXPECT_TRUE(is_destructive(CandidateType::REMOVE_EXTRA_BREAK));
  EXPECT_FALSE(is_destructive(CandidateType::NORMALIZE_SPACE));
  EXPECT_TRUE(is_pdf_fix(CandidateType::NORMALIZE_SPACE));
  EXPECT_FALSE(is_pdf_fix(CandidateType::FONT_UNIFY));
}

TEST(FormattingCandidate, document_level_only_below_zero) {
  // Paragraph index -1 stands for the whole document; 0 is already the first paragraph.
  EXPECT_TRUE(FormattingCandidate("margin:0", CandidateType::MARGIN_FIX, -1, -1, "", "").is_document_level());
  EXPECT_FALSE(FormattingCandidate("ls:0", CandidateType::LINE_SPACING, 0, -1, "", "").is_document_level());
}

TEST(FormattingCandidate, locked_until_unlocked_and_unlocked_survives_toggles) {
  FormattingCandidate c("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "a   b", "a b");
  // Being locked comes from the data's protected flag, so a candidate without data is not locked.
  EXPECT_FALSE(c.is_locked());
  c.data = SpaceData{"a b", true, "tab", {"tab"}};
  c.enabled = false;
  EXPECT_TRUE(c.is_locked());
  c.unlock();
  c.enabled = true;
  EXPECT_TRUE(c.is_unlocked());
  // Switching the candidate off and on again must not bring the lock back; unlocking is remembered
  // apart from enabled.
  c.enabled = false;
  c.enabled = true;
  EXPECT_TRUE(c.is_unlocked());
  EXPECT_FALSE(c.is_locked());

  // The unlocked mark belongs to one record and does not carry over to others of the same kind.
  FormattingCandidate other("space:2", CandidateType::NORMALIZE_SPACE, 2, -1, "", "");
  EXPECT_FALSE(other.unlocked);
}

TEST(FormattingCandidate, protection_reasons_fall_back_to_the_primary_reason) {
  FormattingCandidate c("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "", "");
  EXPECT_TRUE(c.protection_reasons().empty());
  // A reason but an empty list: the single reason is returned as a list of one.
  c.data = SpaceData{"", true, "tab", {}};
  EXPECT_EQ(c.protection_reasons(), std::vector<std::string>{"tab"});
  // When the list is filled it is returned as it stands, without adding the primary reason a
  // second time.
  c.data = SpaceData{"", true, "signature", {"signature", "alignment"}};
  EXPECT_EQ(c.protection_reasons(), (std::vector<std::string>{"signature", "alignment"}));
}

TEST(Summarize, counts_overall_and_per_kind_in_first_occurrence_order) {
  std::vector<FormattingCandidate> list;
  list.emplace_back("space:0", CandidateType::NORMALIZE_SPACE, 0, -1, "", "");
  for (int i = 0; i < 3; ++i) list.emplace_back("font:1:" + std::to_string(i), CandidateType::FONT_UNIFY, 1, i, "", "");
  // Index 0 is the space candidate, so this turns off the second of the three font candidates and
  // leaves two of them enabled.
  list[2].enabled = false;
  const CandidateSummary s = summarize(list);
  EXPECT_EQ(s.total, 4);
  EXPECT_EQ(s.enabled, 3);
  EXPECT_EQ(s.disabled, 1);
  ASSERT_EQ(s.per_type.size(), 2u);
  // The space kind comes first because it was met first in the list, although font_unify precedes
  // it in the table of kinds.
  EXPECT_EQ(s.per_type[0].first, CandidateType::NORMALIZE_SPACE);
  EXPECT_EQ(s.per_type[0].second.total, 1);
  EXPECT_EQ(s.per_type[0].second.enabled, 1);
  EXPECT_EQ(s.per_type[1].first, CandidateType::FONT_UNIFY);
  EXPECT_EQ(s.per_type[1].second.total, 3);
  EXPECT_EQ(s.per_type[1].second.enabled, 2);

  const CandidateSummary empty = summarize({});
  EXPECT_EQ(empty.total, 0);
  // Kinds that do not occur get no entry, so an empty list gives no entries rather than rows of
  // zeros.
  EXPECT_TRUE(empty.per_type.empty());
}

}  // namespace
}  // namespace pactline::core
