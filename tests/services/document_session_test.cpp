/*
 * Drives a document session through its life: open a docx, analyse it, format it and save a copy.
 * The same work is done along several routes, by file path, on a copy of the parsed document and
 * on the parsed document itself, and the saved copies must agree byte for byte. A session keeps
 * the source as read, so it can refuse to format once the file on disk is no longer the same.
 * Calls whose names end in once use the session up and are made on a moved one.
 */
#include "app/services/document_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/display_model.h"
#include "app/services/formatting/virtual_model.h"
#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::services {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::para;
using testing::TempDir;

// The characters that are not blank number 13: 7 in the heading, 4 in the body text and 2 in 以上.
// The wording messages below name that figure. The two empty paragraphs give formatting something
// to remove.
std::string contract() {
  return testing::docx_from_body(para("第1条（目的）") + para("本文   です") + para("") + para("") + para("以上"));
}

TEST(DocumentSession, formats_what_was_read_and_saves_what_the_engine_saves) {
  TempDir dir;
  const std::string src = dir.write("契約.docx", contract());
  const DocumentSession session = DocumentSession::open(src);
  EXPECT_EQ(session.imported().paragraph_count, 5u);
  EXPECT_EQ(session.imported().file_size, fs::file_size(file_utils::u8path(src)));
  EXPECT_EQ(session.source_bytes(), contract());
  auto candidates = session.analyze(Json::object(), Json::object());
  // Everything is switched on, so that each route below has the same full set to apply.
  for (auto& c : candidates) c.enabled = true;
  EXPECT_EQ(candidates.size(), analyze_document(src, Json::object(), Json::object()).size());

  const auto result = session.format(file_utils::path_string(dir.path() / "a"), candidates);
  const auto by_path = formatting::FormattingEngine().apply_and_save(src, file_utils::path_string(dir.path() / "b"),
                                                                     candidates);
  EXPECT_EQ(result.applied, by_path.applied);
  // The session and the engine working from the path must save the same bytes, not just apply the
  // same number of candidates.
  EXPECT_EQ(testing::read_bytes(result.output_path), testing::read_bytes(by_path.output_path));
  EXPECT_EQ(session.check_wording(result.output_path).message, "文言の変更：なし（非空白文字 13 字を照合）");
  // The session's document is the source as read: formatting changed nothing in it.
  EXPECT_EQ(core::extract_display_model(session.document()).size(), 5u);

  // Author and time are fixed because they are written into the revisions; with the current time,
  // the byte comparison with format_tracked_once further down could fail.
  const auto tracked = session.format_tracked(file_utils::path_string(dir.path() / "c"), candidates,
                                              {"テスト", "2026-04-01T09:30:00Z"});
  EXPECT_TRUE(fs::exists(file_utils::u8path(tracked.result.output_path)));
  EXPECT_EQ(session.source_bytes(), contract());

  // Formatting the kept parse itself, once, saves the same copy and checks it alike, whether
  // the source's wording was read at the open or is read when formatting.
  for (const auto reading : {DocumentSession::Reading::document, DocumentSession::Reading::document_and_wording}) {
    auto once = DocumentSession::open(src, reading);
    // Starts at 0 in each round, so a callback that is never run fails the count below.
    std::size_t heard = 0;
    const auto [result_once, check] = std::move(once).format_once(
        file_utils::path_string(dir.path() / "d"), candidates, Json::object(),
        [&](const std::vector<core::FormattingCandidate>& applied, const formatting::FormattingResult& so_far) {
          // Heard once applied and before the save, with every candidate.
          heard = applied.size();
          EXPECT_EQ(so_far.applied, result.applied);
          EXPECT_TRUE(so_far.output_path.empty());
        });
    EXPECT_EQ(heard, candidates.size());
    EXPECT_EQ(result_once.applied, result.applied);
    EXPECT_EQ(testing::read_bytes(result_once.output_path), testing::read_bytes(result.output_path));
    EXPECT_EQ(check.message, "文言の変更：なし（非空白文字 13 字を照合）");
  }
  // Tracked alike: the caller hears of the candidates and their revisions before the save,
  // and the copy is the one the session's copy gives.
  {
    auto once = DocumentSession::open(src, DocumentSession::Reading::document_and_wording);
    std::size_t heard = 0;
    const auto [tracked_once, check] = std::move(once).format_tracked_once(
        file_utils::path_string(dir.path() / "e"), candidates, {"テスト", "2026-04-01T09:30:00Z"},
        [&](const std::vector<core::FormattingCandidate>& applied, const formatting::TrackedResult& so_far) {
          heard = applied.size();
          EXPECT_EQ(so_far.revision_ids, tracked.revision_ids);
          EXPECT_TRUE(so_far.result.output_path.empty());
        });
    EXPECT_EQ(heard, candidates.size());
    EXPECT_FALSE(tracked_once.revision_ids.empty());
    EXPECT_EQ(testing::read_bytes(tracked_once.result.output_path), testing::read_bytes(tracked.result.output_path));
    EXPECT_EQ(check.message, "文言の変更：なし（非空白文字 13 字を照合）");
  }

  // The model after the switches, computed on the kept parse itself, is the one of a copy.
  const auto on_copy = formatting::apply_candidates_virtually(session.document(), candidates);
  auto for_model = DocumentSession::open(src);
  std::vector<core::ParagraphStyle> on_kept;
  // Hands over the paragraphs one at a time and uses the session up, which is why document() must
  // throw afterwards.
  std::move(for_model).virtual_model_once(candidates, [&](core::ParagraphStyle&& p) { on_kept.push_back(std::move(p)); });
  // ASSERT and not EXPECT, because the loop below indexes both lists with the same i.
  ASSERT_EQ(on_kept.size(), on_copy.size());
  EXPECT_LT(on_kept.size(), 5u);  // the empty paragraph went
  for (std::size_t i = 0; i < on_kept.size(); ++i) EXPECT_EQ(on_kept[i].text, on_copy[i].text) << i;
  EXPECT_THROW((void)for_model.document(), std::logic_error);
}

// What is left alone reads the same whether the body's share was read at the open or not.
TEST(DocumentSession, content_report_reads_alike_with_the_body_read_at_the_open) {
  TempDir dir;
  const std::string table = "<w:tbl><w:tr><w:tc>" + para("表") + "</w:tc></w:tr></w:tbl>";
  const std::string src = dir.write("表.docx", testing::docx_from_body(para("前") + table + para("後")));
  const auto plain = DocumentSession::open(src).content_report().to_json();
  const auto at_open = DocumentSession::open(src, DocumentSession::Reading::document_and_inventory).content_report();
  EXPECT_EQ(at_open.to_json(), plain);
  ASSERT_EQ(at_open.inventory.tables.size(), 1u);
  // Body paragraphs count from 0, so 1 is 後, the paragraph right after the table.
  EXPECT_EQ(at_open.inventory.tables[0].before_paragraph, 1u);
}

TEST(DocumentSession, refuses_a_source_that_changed_or_vanished_since_the_import) {
  TempDir dir;
  const std::string src = dir.write("契約.docx", contract());
  const DocumentSession session = DocumentSession::open(src);
  const auto candidates = session.analyze(Json::object(), Json::object());
  const std::string out = file_utils::path_string(dir.path() / "out");
  std::vector<DocumentSession> once;  // one per row: formatting once ends a session
  // Opened while the file is still as it was; opened inside the loop, they would take the altered
  // file for their source and find no change.
  for (int i = 0; i < 2; ++i) once.push_back(DocumentSession::open(src));
  struct Row {
    const char* name;
    std::string content;  // "" = the file is gone
    const char* message;
  };
  // A file that is gone gives the message for a failed read, not the one for a changed source.
  const Row rows[] = {
      {"changed", testing::docx_from_body(para("第1条（目的）") + para("別の本文")),
       "取り込んだ後に元のファイルが変更されています。もう一度取り込んでから整形してください。"},
      {"vanished", "", "docx を開けませんでした: ファイルを読み込めませんでした。"},
  };
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.name);
    if (row.content.empty()) {
      fs::remove(file_utils::u8path(src));
    } else {
      dir.write("契約.docx", row.content);
    }
    // 0 formats, 1 formats with tracked revisions and 2 uses up the row's own session. The first
    // two leave the shared session usable for the next row.
    for (const int way : {0, 1, 2}) {
      try {
        if (way == 0) {
          session.format(out, candidates);
        } else if (way == 1) {
          session.format_tracked(out, candidates, formatting::default_stamp());
        } else {
          std::move(once[r]).format_once(out, candidates);
        }
        ADD_FAILURE() << "formatted";
      } catch (const formatting::FormattingEngineError& e) {
        EXPECT_STREQ(e.what(), row.message);
      }
    }
    // The refusal comes before anything is saved: not even the output folder exists.
    EXPECT_FALSE(fs::exists(file_utils::u8path(out)));
  }
}

}  // namespace
}  // namespace pactline::services
