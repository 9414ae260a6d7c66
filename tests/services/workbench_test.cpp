#include "app/services/workbench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::services {
namespace {

namespace fs = std::filesystem;
using core::CandidateType;
using Json = nlohmann::ordered_json;
using testing::para;
using testing::TempDir;

std::string sized_run(std::string_view text, int half_points) {
  return "<w:p><w:r><w:rPr><w:sz w:val=\"" + std::to_string(half_points) + "\"/></w:rPr><w:t xml:space=\"preserve\">" +
         std::string(text) + "</w:t></w:r></w:p>";
}

// Two runs off the size, one spaced line, one seal line whose blanks are protected, two empty paragraphs.
std::string contract() {
  return testing::docx_from_body(para("第1条（目的）") + sized_run("本文です。", 28) + sized_run("次の文です。", 24) +
                                 para("本文   です") + para("乙　　　　印") + para("") + para(""));
}

struct Bench {
  Bench() : bytes(contract()) {
    src = dir.write("契約.docx", bytes);
    Workbench::Loaded loaded = Workbench::load(src, Json::object(), Json::object());
    EXPECT_TRUE(loaded.ok()) << loaded.import_error;
    wb.take(std::move(loaded));
  }
  std::size_t of(CandidateType type) const {
    const auto all = wb.positions_of_kind(type);
    EXPECT_FALSE(all.empty());
    return all.empty() ? 0 : all.front();
  }
  const core::FormattingCandidate& at(std::size_t k) const { return wb.candidates()[k]; }
  std::string bytes;  // the source as written: made again, its zip times could differ
  TempDir dir;
  std::string src;
  Workbench wb;
};

TEST(Workbench, a_refused_file_leaves_nothing_to_take) {
  TempDir dir;
  const auto loaded = Workbench::load(dir.write("broken.docx", "junk"), Json::object(), Json::object());
  EXPECT_FALSE(loaded.ok());
  EXPECT_FALSE(loaded.import_error.empty());
}

TEST(Workbench, toggles_and_undoes_them_in_order) {
  Bench b;
  ASSERT_TRUE(b.wb.has_document());
  EXPECT_EQ(b.wb.original_styles().size(), 7u);
  const std::size_t size = b.of(CandidateType::FONT_SIZE_UNIFY);
  const std::size_t empty = b.of(CandidateType::REMOVE_EMPTY_PARAGRAPH);
  EXPECT_FALSE(b.wb.has_unsaved_choices());
  EXPECT_FALSE(b.wb.can_undo());

  EXPECT_TRUE(b.wb.toggle(size, false));
  EXPECT_TRUE(b.wb.toggle(empty, false));
  EXPECT_FALSE(b.at(size).enabled);
  EXPECT_FALSE(b.at(empty).enabled);
  EXPECT_TRUE(b.wb.has_unsaved_choices());

  EXPECT_EQ(b.wb.undo(), std::vector<std::size_t>{empty});
  EXPECT_TRUE(b.at(empty).enabled);
  EXPECT_FALSE(b.at(size).enabled);
  EXPECT_EQ(b.wb.undo(), std::vector<std::size_t>{size});
  EXPECT_TRUE(b.at(size).enabled);
  EXPECT_FALSE(b.wb.has_unsaved_choices());  // back where the analysis left it
  EXPECT_TRUE(b.wb.undo().empty());

  EXPECT_EQ(b.wb.redo(), std::vector<std::size_t>{size});
  EXPECT_FALSE(b.at(size).enabled);
  // A new step after an undo drops what could have been redone.
  b.wb.toggle(empty, false);
  EXPECT_FALSE(b.wb.can_redo());
  EXPECT_EQ(b.wb.find(b.at(size).id), size);
  EXPECT_FALSE(b.wb.find("nothing:1"));
}

TEST(Workbench, every_candidate_is_found_by_its_id_after_the_import_and_a_re_analysis) {
  Bench b;
  const auto every_one_found = [&] {
    ASSERT_GT(b.wb.candidates().size(), 3u);
    for (std::size_t k = 0; k < b.wb.candidates().size(); ++k) EXPECT_EQ(b.wb.find(b.at(k).id), k) << b.at(k).id;
    // Beside the ids that exist: before the first, after the last, a prefix of one.
    for (const char* id : {"", "~", "size:", "size:1:0x"}) EXPECT_FALSE(b.wb.find(id)) << id;
  };
  every_one_found();
  Json style;
  style["font_size"] = 12;
  b.wb.reanalyze(style, Json::object());
  every_one_found();
}

TEST(Workbench, a_protected_proposal_is_included_only_when_confirmed_and_undo_locks_it_again) {
  Bench b;
  const auto spaces = b.wb.positions_of_kind(CandidateType::NORMALIZE_SPACE);
  const auto locked = std::find_if(spaces.begin(), spaces.end(), [&](std::size_t k) { return b.at(k).is_locked(); });
  ASSERT_NE(locked, spaces.end());
  EXPECT_TRUE(b.wb.any_locked(spaces));
  EXPECT_FALSE(b.wb.toggle(*locked, false));
  EXPECT_FALSE(b.wb.can_undo());
  EXPECT_TRUE(b.wb.toggle(*locked, true));
  EXPECT_TRUE(b.at(*locked).enabled);
  EXPECT_TRUE(b.at(*locked).is_unlocked());
  EXPECT_TRUE(b.wb.toggle(*locked, false));  // now an ordinary switch
  EXPECT_FALSE(b.at(*locked).enabled);
  b.wb.undo();
  b.wb.undo();
  EXPECT_TRUE(b.at(*locked).is_locked());
  EXPECT_FALSE(b.at(*locked).enabled);
}

TEST(Workbench, a_bulk_switch_is_one_step_and_leaves_locked_ones_unless_confirmed) {
  Bench b;
  const auto spaces = b.wb.positions_of_kind(CandidateType::NORMALIZE_SPACE);
  ASSERT_EQ(spaces.size(), 2u);
  const auto on_before = std::count_if(spaces.begin(), spaces.end(), [&](std::size_t k) { return b.at(k).enabled; });
  EXPECT_EQ(on_before, 1);

  // Including the kind without the confirmation changes only the unprotected one, which is on already.
  EXPECT_TRUE(b.wb.set_enabled(spaces, true, false).empty());
  EXPECT_EQ(b.wb.set_enabled(spaces, true, true).size(), 1u);
  for (std::size_t k : spaces) EXPECT_TRUE(b.at(k).enabled);
  EXPECT_EQ(b.wb.set_enabled(spaces, false, false).size(), 2u);
  for (std::size_t k : spaces) EXPECT_FALSE(b.at(k).enabled);
  // Duplicates and positions past the end are ignored.
  EXPECT_EQ(b.wb.set_enabled({spaces[0], spaces[0], 999}, true, false).size(), 1u);

  b.wb.undo();
  b.wb.undo();
  for (std::size_t k : spaces) EXPECT_TRUE(b.at(k).enabled);
  b.wb.undo();
  EXPECT_EQ(std::count_if(spaces.begin(), spaces.end(), [&](std::size_t k) { return b.at(k).is_locked(); }), 1);
}

TEST(Workbench, re_analysis_keeps_the_choices_of_proposals_that_still_exist) {
  Bench b;
  const auto sizes = b.wb.positions_of_kind(CandidateType::FONT_SIZE_UNIFY);
  ASSERT_EQ(sizes.size(), 2u);  // 14pt and 12pt, both off the 10.5pt target
  const std::size_t empty = b.of(CandidateType::REMOVE_EMPTY_PARAGRAPH);
  const std::string empty_id = b.at(empty).id;
  b.wb.set_enabled(sizes, false, false);
  b.wb.toggle(empty, false);

  // Same settings: every choice is found again.
  auto kept = b.wb.reanalyze(Json::object(), Json::object());
  EXPECT_EQ(kept.changed_before, 3u);
  EXPECT_EQ(kept.kept, 3u);
  EXPECT_FALSE(b.wb.can_undo());
  EXPECT_TRUE(b.wb.has_unsaved_choices());
  EXPECT_FALSE(b.at(*b.wb.find(empty_id)).enabled);

  // A target of 12pt: the 14pt run's proposal is a new one (its target changed) and starts on,
  // the 12pt run has no proposal any more; the empty paragraph's choice stays.
  Json style;
  style["font_size"] = 12;
  kept = b.wb.reanalyze(style, Json::object());
  EXPECT_EQ(kept.changed_before, 3u);
  EXPECT_EQ(kept.kept, 1u);
  const auto now = b.wb.positions_of_kind(CandidateType::FONT_SIZE_UNIFY);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_TRUE(b.at(now[0]).enabled);
  EXPECT_FALSE(b.at(*b.wb.find(empty_id)).enabled);
}

TEST(Workbench, saving_marks_the_choices_saved_and_undo_past_it_counts_again) {
  Bench b;
  const std::size_t size = b.of(CandidateType::FONT_SIZE_UNIFY);
  b.wb.toggle(size, false);
  const auto result = b.wb.save_plain(file_utils::path_string(b.dir.path() / "out"), Json::object());
  EXPECT_TRUE(fs::exists(file_utils::u8path(result.output_path)));
  EXPECT_FALSE(b.wb.has_unsaved_choices());
  b.wb.undo();
  EXPECT_TRUE(b.wb.has_unsaved_choices());
  b.wb.redo();
  EXPECT_FALSE(b.wb.has_unsaved_choices());
  b.wb.undo();
  b.wb.toggle(b.of(CandidateType::REMOVE_EMPTY_PARAGRAPH), false);  // the saved point cannot come back
  b.wb.undo();
  b.wb.toggle(size, false);
  EXPECT_TRUE(b.wb.has_unsaved_choices());

  const auto tracked = b.wb.save_tracked(file_utils::path_string(b.dir.path() / "tracked"), {"テスト", "2026-04-01T09:30:00Z"});
  EXPECT_FALSE(b.wb.has_unsaved_choices());
  const auto rows = b.wb.report(tracked);
  // One row per proposal, the one switched off listed as excluded.
  EXPECT_EQ(rows.size(), b.wb.candidates().size());
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [&](const ChangeRow& r) { return r.state == "除外" || r.state == "保護のため未適用"; }),
            std::count_if(b.wb.candidates().begin(), b.wb.candidates().end(),
                          [](const core::FormattingCandidate& c) { return !c.enabled; }));
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                          [&](const ChangeRow& r) { return r.kind == "文字サイズ統一" && r.state == "除外"; }));
  // The source is only read.
  EXPECT_EQ(testing::read_bytes(b.src), b.bytes);
}

TEST(Workbench, a_save_that_fails_names_its_cause_and_keeps_the_choices_unsaved) {
  TempDir dir;
  // The copy's name (the stem, then 「_整形済み」) is longer than a file name may be.
  const std::string src = dir.write(std::string(240, 'a') + ".docx", contract());
  Workbench wb;
  wb.take(Workbench::load(src, Json::object(), Json::object()));
  wb.toggle(0, false);
  try {
    wb.save_plain("", Json::object());
    ADD_FAILURE() << "saved";
  } catch (const formatting::FormattingEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("（名前が長すぎます）"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(wb.has_unsaved_choices());
}

TEST(Workbench, proposal_keys_tell_targets_apart) {
  core::FormattingCandidate a("size:1:0", CandidateType::FONT_SIZE_UNIFY, 1, 0, "x", "x");
  a.data = core::FontSizeData{10.5, 14};
  core::FormattingCandidate b = a;
  EXPECT_EQ(proposal_key(a), proposal_key(b));
  b.data = core::FontSizeData{12, 14};
  EXPECT_NE(proposal_key(a), proposal_key(b));
  core::FormattingCandidate c = a;
  c.id = "size:1:1";
  EXPECT_NE(proposal_key(a), proposal_key(c));
}

}  // namespace
}  // namespace pactline::services
