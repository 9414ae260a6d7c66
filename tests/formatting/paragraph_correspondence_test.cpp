// Which paragraph of the copy comes from which of the source, worked out from the candidates,
// and checked against the copy the formatters really make.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/formatting/paragraph_correspondence.h"
#include "app/services/formatting/virtual_model.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"
#include "tests/formatting/corpus_inputs.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"

namespace pactline::formatting {
namespace {

using core::BreakData;
using core::CandidateType;
using core::FormattingCandidate;
using Fate = ParagraphCorrespondence::Fate;

FormattingCandidate removal(int pi, bool enabled = true) {
  FormattingCandidate c("empty:" + std::to_string(pi), CandidateType::REMOVE_EMPTY_PARAGRAPH, pi, -1, "", "");
  c.enabled = enabled;
  return c;
}

// A join of `pi` with `next` (pi + 2 across a page end).
FormattingCandidate join(int pi, int next) {
  FormattingCandidate c("break:" + std::to_string(pi), CandidateType::REMOVE_EXTRA_BREAK, pi, -1, "", "");
  c.data = BreakData{static_cast<std::size_t>(next), "", ""};
  return c;
}

FormattingCandidate other(CandidateType type, int pi) {
  return FormattingCandidate("other:" + std::to_string(pi), type, pi, -1, "", "");
}

// "kjr": kept, joined, removed, by source paragraph.
std::string fates(const ParagraphCorrespondence& map) {
  std::string out;
  for (std::size_t i = 0; i < map.source_count(); ++i) {
    out += map.fate(i) == Fate::KEPT ? 'k' : map.fate(i) == Fate::JOINED ? 'j' : 'r';
  }
  return out;
}

TEST(ParagraphCorrespondence, follows_joins_and_removals_in_the_engines_order) {
  struct Row {
    const char* name;
    std::size_t count;
    std::vector<FormattingCandidate> candidates;
    std::string fates;
    std::vector<int> copy_of;        // by source paragraph
    std::vector<int> copies_before;  // 0..count
    std::vector<int> first_source;   // by copy paragraph
  };
  const Row rows[] = {
      {"empty document", 0, {}, "", {}, {0}, {}},
      {"empty document, a stale candidate", 0, {removal(0), join(0, 1)}, "", {}, {0}, {}},
      {"nothing joined or removed", 4, {other(CandidateType::ARTICLE_HEADER, 1)}, "kkkk", {0, 1, 2, 3},
       {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
      {"a switched-off removal changes nothing", 4, {removal(2, false)}, "kkkk", {0, 1, 2, 3}, {0, 1, 2, 3, 4},
       {0, 1, 2, 3}},
      // The removed paragraph is shown by the one standing in its place, and is the first there.
      {"an empty paragraph removed", 4, {removal(1)}, "krkk", {0, 1, 1, 2}, {0, 1, 1, 2, 3}, {0, 1, 3}},
      {"the last paragraph removed", 4, {removal(3)}, "kkkr", {0, 1, 2, 2}, {0, 1, 2, 3, 3}, {0, 1, 2}},
      {"every paragraph removed", 2, {removal(0), removal(1)}, "rr", {-1, -1}, {0, 0, 0}, {}},
      {"a chain of joins", 4, {join(0, 1), join(1, 2)}, "kjjk", {0, 0, 0, 1}, {0, 1, 1, 1, 2}, {0, 3}},
      {"a join at the last paragraph changes nothing", 3, {join(2, 3)}, "kkk", {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2}},
      {"removals beside joins", 5, {join(0, 1), removal(2), join(3, 4)}, "kjrkj", {0, 0, 1, 1, 1},
       {0, 1, 1, 1, 2, 2}, {0, 2}},
      {"a join across a page end takes the empty paragraph", 4, {join(0, 2)}, "kjjk", {0, 0, 0, 1},
       {0, 1, 1, 1, 2}, {0, 3}},
      // Its own removal goes first (the higher index): the join then meets the back directly.
      {"a join across a page end whose empty paragraph is removed", 3, {join(0, 2), removal(1)}, "krj", {0, 0, 0},
       {0, 1, 1, 1}, {0}},
      {"a join across a page end onto a chain", 5, {join(0, 2), join(2, 3)}, "kjjjk", {0, 0, 0, 0, 1},
       {0, 1, 1, 1, 1, 2}, {0, 4}},
      {"two removals at one index take two paragraphs", 4, {removal(1), removal(1)}, "krrk", {0, 1, 1, 1},
       {0, 1, 1, 1, 2}, {0, 1}},
      {"indices outside the body are left alone", 3, {removal(7), join(-1, 0), removal(-2)}, "kkk", {0, 1, 2},
       {0, 1, 2, 3}, {0, 1, 2}},
      {"list order does not matter, paragraph order does", 6,
       {removal(1), join(3, 4), other(CandidateType::FONT_UNIFY, 0), removal(5, false)}, "krkkjk", {0, 1, 1, 2, 2, 3},
       {0, 1, 1, 2, 3, 3, 4}, {0, 1, 3, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParagraphCorrespondence map(row.count, row.candidates);
    EXPECT_EQ(fates(map), row.fates);
    EXPECT_EQ(map.copy_count(), row.first_source.size());
    std::vector<int> copy_of;
    std::vector<int> copies_before;
    std::vector<int> first_source;
    for (std::size_t i = 0; i < row.count; ++i) copy_of.push_back(map.copy_of(static_cast<int>(i)));
    for (std::size_t i = 0; i <= row.count; ++i) copies_before.push_back(map.copies_before(i));
    for (std::size_t j = 0; j < map.copy_count(); ++j) first_source.push_back(map.first_source_of(static_cast<int>(j)));
    EXPECT_EQ(copy_of, row.copy_of);
    EXPECT_EQ(copies_before, row.copies_before);
    EXPECT_EQ(first_source, row.first_source);
    EXPECT_EQ(map.copy_of(-1), -1);
    EXPECT_EQ(map.copy_of(static_cast<int>(row.count)), -1);
    EXPECT_EQ(map.first_source_of(static_cast<int>(map.copy_count())), -1);
  }
}

TEST(ParagraphCorrespondence, reach_spans_what_a_join_or_removal_can_bring_together) {
  struct Row {
    const char* name;
    FormattingCandidate candidate;
    std::size_t reach;
  };
  const Row rows[] = {
      {"a join", join(1, 2), 1},
      {"a join across a page end", join(1, 3), 2},
      {"a join across a page end at the end of the body", join(1, 4), 1},
      {"a removal", removal(2), 1},
      {"a switched-off removal reaches as far", removal(2, false), 1},
      {"a kind that keeps the paragraph count", other(CandidateType::INDENT_FIX, 1), 0},
      {"an index outside the body", removal(4), 0},
      {"a negative index", removal(-1), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParagraphCorrespondence::reach(row.candidate, 4), row.reach);
  }
}

TEST(ParagraphCorrespondence, update_refuses_what_it_cannot_work_out_locally) {
  std::vector<FormattingCandidate> list = {removal(0), join(2, 3), removal(4)};
  ParagraphCorrespondence map(5, list);
  const ParagraphCorrespondence before = map;
  EXPECT_FALSE(map.update(list, {1}, 3, 4));   // a join of paragraph 2 is not in 3..4
  EXPECT_FALSE(map.update(list, {7}, 0, 0));   // no such candidate
  EXPECT_FALSE(map.update(list, {1}, 2, 5));   // past the body
  EXPECT_FALSE(map.update(list, {1}, 2, 2));   // the join reaches past the stretch
  EXPECT_EQ(map, before);
  // Nothing stays from the stretch on: a removed paragraph before it has nowhere to point.
  std::vector<FormattingCandidate> all_gone = {removal(0), removal(1)};
  ParagraphCorrespondence gone(2, all_gone);
  all_gone[1].enabled = false;
  EXPECT_FALSE(gone.update(all_gone, {1}, 1, 1));
  // Where it holds, it gives what a fresh computation gives.
  list[1].enabled = false;
  ASSERT_TRUE(map.update(list, {1}, 2, 3));
  EXPECT_EQ(map, ParagraphCorrespondence(5, list));
}

// The model the formatters make of the copy: each copy paragraph holds the wording of the
// source paragraphs that end in it, in order, and there are as many as the correspondence says.
TEST(ParagraphCorrespondence, matches_the_copy_the_formatters_make) {
  auto documents = testing::with_corpus({
      {"generated.docx", testing::generated_contract(60)},
      {"page_ends.docx", testing::docx_from_body(
      "<w:p><w:r><w:t>甲は、乙に対し、本契約に定める業務を委託し、乙は</w:t></w:r></w:p><w:p/>"
      "<w:p><w:r><w:t>これを受託する。その対価は、別途協議のうえ定める</w:t></w:r></w:p><w:p/>"
      "<w:p><w:r><w:t>ところによるものとし、甲は乙に対し、これを支払う</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>ものとする。</w:t></w:r></w:p><w:p/><w:p/>"
      "<w:p><w:r><w:t>第2条（委託料）</w:t></w:r></w:p><w:p/>")},
  });
  const auto wording = [](const std::string& s) {
    std::string out;
    for (std::size_t pos = 0; pos < s.size();) {
      const char32_t cp = text::decode_next(s, pos);
      if (!text::is_space(cp)) text::append_utf8(out, cp);
    }
    return out;
  };
  std::mt19937 random(7);
  int compared = 0;
  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    std::optional<docx::WordDocument> source;
    try {
      source.emplace(docx::WordDocument::from_bytes(bytes));
    } catch (const std::exception&) {
      continue;  // refused with a message: nothing to show
    }
    auto candidates = analyzers::DocumentAnalyzer().analyze(
        *source, nlohmann::ordered_json::parse(R"({"margin_policy": "report"})"), nlohmann::ordered_json::object());
    // Every candidate on, then a random half: joins and removals meet in every combination.
    for (int round = 0; round < 3; ++round) {
      for (auto& c : candidates) {
        if (c.is_locked()) c.unlock();
        c.enabled = round == 0 || std::bernoulli_distribution(0.5)(random);
      }
      const ParagraphCorrespondence map(source->paragraph_count(), candidates);
      const auto copy = apply_candidates_virtually(*source, candidates);
      ASSERT_EQ(map.copy_count(), copy.size()) << round;
      std::vector<std::string> expected(copy.size());
      for (std::size_t i = 0; i < source->paragraph_count(); ++i) {
        if (map.fate(i) == Fate::REMOVED) continue;
        expected[static_cast<std::size_t>(map.copy_of(static_cast<int>(i)))] += wording(source->paragraph(i).text());
      }
      for (std::size_t j = 0; j < copy.size(); ++j) {
        ASSERT_EQ(wording(std::string(copy[j].text.view())), expected[j]) << "round " << round << " copy paragraph " << j;
      }
      ++compared;
    }
  }
  EXPECT_GE(compared, 6);
}

}  // namespace
}  // namespace pactline::formatting
