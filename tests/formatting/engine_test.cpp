/*
 * Runs the formatting engine on small generated contracts and checks which candidates it applies,
 * in what order, under what name it saves and when it refuses. The saving tests write a docx into
 * a temporary folder, pass its path and a candidate list to apply_and_save, and judge the result
 * by its counters and by the file read back. The two ordering tests use apply_all on documents
 * held in memory instead. Candidates address paragraphs by their index in the source, so an order
 * that shifts an index too early would format the wrong paragraph.
 */
#include "app/services/formatting/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/formatting/formatters.h"
#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/support/generated_contract.h"

namespace pactline::formatting {
namespace {

namespace fs = std::filesystem;
using core::CandidateType;
using core::FormattingCandidate;
using testing::para;
using testing::TempDir;

std::vector<std::string> texts_of(const std::string& path) {
  std::vector<std::string> out;
  const auto doc = docx::WordDocument::open(path);
  for (const auto& p : doc.paragraphs()) out.push_back(p.text());
  return out;
}

// Each text carries its own paragraph index, which keeps its origin readable after others are
// joined or removed.
std::string numbered_body(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += para("段落" + std::to_string(i));
  return body;
}

// The names are Japanese in UTF-8, so the path is built through u8path; a plain narrow string
// would be read in the system code page on Windows.
std::string name_of(const std::string& path) { return file_utils::path_string(file_utils::u8path(path).filename()); }

TEST(FormattingEngine, all_switched_off_still_saves_an_unchanged_copy) {
  TempDir dir;
  const std::string src = dir.write("契約書.docx", testing::docx_from_body(numbered_body(3)));
  std::vector<FormattingCandidate> list;
  list.emplace_back("empty:1", CandidateType::REMOVE_EMPTY_PARAGRAPH, 1, -1, "", "");
  list.back().enabled = false;
  const FormattingResult r = FormattingEngine().apply_and_save(src, "", list);
  EXPECT_EQ(r.applied, 0);
  EXPECT_EQ(r.skipped_disabled, 1);
  EXPECT_EQ(name_of(r.output_path), "契約書_整形済み.docx");
  // The parts are compared after unpacking, because equal content can still be packed into
  // different zip bytes.
  EXPECT_EQ(testing::unzip(testing::read_bytes(r.output_path)), testing::unzip(testing::read_bytes(src)));

  // An empty folder argument saves beside the source. The first copy already holds the plain name
  // there, so this run has to take the suffix (2).
  const FormattingResult empty = FormattingEngine().apply_and_save(src, "", {});
  EXPECT_EQ(name_of(empty.output_path), "契約書_整形済み(2).docx");
  // A run without candidates still reports all nine kinds at zero, in a fixed order on which the
  // lookup by position in the next test relies.
  EXPECT_EQ(empty.summary_lines(),
            (std::vector<std::string>{"フォント統一：0件", "文字サイズ統一：0件", "行間統一：0件", "余白調整：0件",
                                      "条見出し整形：0件", "インデント整理：0件", "不要改行整理：0件", "空段落整理：0件",
                                      "空白整理：0件"}));
}

TEST(FormattingEngine, removing_kinds_run_last_from_the_end) {
  TempDir dir;
  std::string body = numbered_body(10);
  // Paragraph 5 is empty.
  body = para("段落0") + para("段落1") + para("段落2") + para("段落3") + para("段落4") + para("") + para("段落6") +
         para("段落7") + para("段落8") + para("段落9");
  const std::string src = dir.write("a.docx", testing::docx_from_body(body));
  std::vector<FormattingCandidate> list;
  // Each index means the paragraph before formatting. Were the join at 2 done first, 段落4 would
  // move to index 3 and index 5 would hold 段落6, so the removal would miss the empty paragraph. The
  // joins at 7 and 8 chain: 段落9 goes onto 段落8 first, then both onto 段落7.
  list.emplace_back("break:2", CandidateType::REMOVE_EXTRA_BREAK, 2, -1, "", "");
  list.emplace_back("empty:5", CandidateType::REMOVE_EMPTY_PARAGRAPH, 5, -1, "", "");
  list.emplace_back("break:7", CandidateType::REMOVE_EXTRA_BREAK, 7, -1, "", "");
  list.emplace_back("break:8", CandidateType::REMOVE_EXTRA_BREAK, 8, -1, "", "");
  list.emplace_back("indent:1", CandidateType::INDENT_FIX, 1, -1, "", "");
  list.back().data = core::IndentData{266700, 0};
  const FormattingResult r = FormattingEngine().apply_and_save(src, file_utils::path_string(dir.path() / "out"), list);
  EXPECT_EQ(r.applied, 5);
  EXPECT_EQ(r.failed, 0);
  EXPECT_EQ(r.applied_for(CandidateType::REMOVE_EXTRA_BREAK), 3);
  EXPECT_EQ(r.summary_lines()[5], "インデント整理：1件");
  // Three joins and one removal each take one paragraph away, so ten become six.
  EXPECT_EQ(texts_of(r.output_path),
            (std::vector<std::string>{"段落0", "段落1", "段落2段落3", "段落4", "段落6", "段落7段落8段落9"}));
  EXPECT_EQ(fs::path(file_utils::u8path(r.output_path)).parent_path(), dir.path() / "out");
}

TEST(FormattingEngine, taking_the_kinds_paragraph_by_paragraph_gives_the_document_that_list_order_gives) {
  // Fonts, sizes, spacing, headings, indents and blanks, often several in one paragraph;
  // last, a heading that shares its run with the body, whose split shifts the run indices
  // of the fonts proposed for that paragraph: only the list's order puts them right.
  const std::string century = "<w:rPr><w:rFonts w:ascii=\"Century\" w:eastAsia=\"Century\"/></w:rPr>";
  const std::string bytes = testing::docx_from_body(
      testing::generated_contract_body(40) + "<w:p><w:r>" + century + "<w:t>第99条　甲は乙に対し</w:t></w:r><w:r>" +
      century + "<w:t>通知する。</w:t></w:r></w:p>");
  auto candidates = analyzers::DocumentAnalyzer().analyze(docx::WordDocument::from_bytes(bytes),
                                                          nlohmann::ordered_json::object(), nlohmann::ordered_json::object());
  for (auto& c : candidates) c.unlock();
  std::set<CandidateType> kinds;
  for (const auto& c : candidates) kinds.insert(c.candidate_type);
  // With few kinds the two orders would hardly differ and the comparison would prove little; the
  // floor of 100 applied candidates below guards the same way.
  ASSERT_GE(kinds.size(), 6u);

  auto by_paragraph = docx::WordDocument::from_bytes(bytes);
  const FormattingResult sorted = apply_all(by_paragraph, candidates);
  // The same formatters handed over as an applier keep the list's order.
  auto in_list_order = docx::WordDocument::from_bytes(bytes);
  const FormattingResult listed = apply_all(in_list_order, candidates, {}, apply_candidate);
  EXPECT_GT(sorted.applied, 100);
  EXPECT_EQ(sorted.applied, listed.applied);
  EXPECT_EQ(sorted.failed, listed.failed);
  EXPECT_EQ(sorted.applied_by_type, listed.applied_by_type);
  EXPECT_EQ(testing::unzip(by_paragraph.to_bytes()), testing::unzip(in_list_order.to_bytes()));
}

// In-place kinds go paragraph by paragraph, list order within one; joins and removals from
// the last paragraph back, list order within one: alike whether the indices lie within the
// document or one stale index lies far beyond it.
TEST(FormattingEngine, candidates_are_taken_in_stable_paragraph_order) {
  const std::string bytes = testing::docx_from_body(numbered_body(4));
  for (const int far : {3, 5000}) {
    std::vector<FormattingCandidate> list;
    list.emplace_back("ls:2", CandidateType::LINE_SPACING, 2, -1, "", "");
    list.emplace_back("empty:1", CandidateType::REMOVE_EMPTY_PARAGRAPH, 1, -1, "", "");
    list.emplace_back("ls:0a", CandidateType::LINE_SPACING, 0, -1, "", "");
    list.emplace_back("ls:far", CandidateType::LINE_SPACING, far, -1, "", "");
    list.emplace_back("empty:far", CandidateType::REMOVE_EMPTY_PARAGRAPH, far, -1, "", "");
    list.emplace_back("ls:0b", CandidateType::LINE_SPACING, 0, -1, "", "");
    list.emplace_back("empty:0", CandidateType::REMOVE_EMPTY_PARAGRAPH, 0, -1, "", "");
    list.emplace_back("ls:2b", CandidateType::LINE_SPACING, 2, -1, "", "");
    list.emplace_back("empty:1b", CandidateType::REMOVE_EMPTY_PARAGRAPH, 1, -1, "", "");
    auto document = docx::WordDocument::from_bytes(bytes);
    std::vector<std::string> order;
    // The callback notes the id of each candidate as it is taken. The removals here meet
    // paragraphs with text, or none at all, so the order is reported whether or not a candidate
    // succeeds.
    apply_all(document, list, [&](const FormattingCandidate& c, bool) { order.push_back(c.id); });
    // In place, 0a and 0b keep their list order ahead of 2 and 2b; the removals then run far, 1,
    // 1b, 0.
    EXPECT_EQ(order, (std::vector<std::string>{"ls:0a", "ls:0b", "ls:2", "ls:2b", "ls:far", "empty:far", "empty:1",
                                               "empty:1b", "empty:0"}))
        << far;
  }
}

TEST(FormattingEngine, a_candidate_past_the_end_fails_alone_and_the_rest_is_saved) {
  TempDir dir;
  const std::string src = dir.write("a.docx", testing::docx_from_body(numbered_body(2)));
  std::vector<FormattingCandidate> list;
  list.emplace_back("ls:9", CandidateType::LINE_SPACING, 9, -1, "", "");
  list.emplace_back("size:0:0", CandidateType::FONT_SIZE_UNIFY, 0, 0, "", "");
  // A removal past the end counts as applied, since there is no such paragraph left to remove,
  // while the line spacing at 9 has nothing to act on and fails: one failed, two applied. The size
  // candidate has no data and falls back to 10.5 points.
  list.emplace_back("empty:9", CandidateType::REMOVE_EMPTY_PARAGRAPH, 9, -1, "", "");
  const FormattingResult r = FormattingEngine().apply_and_save(src, "", list);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.applied, 2);
  EXPECT_EQ(docx::WordDocument::open(r.output_path).paragraph(0).runs()[0].size_pt(), 10.5);
}

TEST(FormattingEngine, source_gone_or_unsavable_is_an_engine_error) {
  TempDir dir;
  const std::string src = dir.write("a.docx", testing::docx_from_body(numbered_body(1)));
  const std::string bytes = testing::read_bytes(src);
  fs::remove(src);
  // ADD_FAILURE is reached only when nothing is thrown; an exception of another type leaves the
  // test body and fails it too.
  try {
    FormattingEngine().apply_and_save(src, "", {});
    ADD_FAILURE();
  } catch (const FormattingEngineError& e) {
    // With position 0, rfind can match only at the start, which makes this a test for the prefix;
    // details may follow it.
    EXPECT_EQ(std::string(e.what()).rfind("docx を開けませんでした: ", 0), 0u) << e.what();
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));

  const std::string again = dir.write("b.docx", bytes);
  const std::string blocker = dir.write("blocker", "x");
  // An output folder that is a file, or lies under one: a Japanese sentence, not the file system's English.
  for (const std::string& out_dir : {blocker, file_utils::path_string(fs::path(blocker) / "out")}) {
    SCOPED_TRACE(out_dir);
    try {
      FormattingEngine().apply_and_save(again, out_dir, {});
      ADD_FAILURE();
    } catch (const FormattingEngineError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("保存先フォルダを用意できませんでした（", 0), 0u) << e.what();
    }
  }
}

TEST(FormattingEngine, a_source_replaced_since_the_import_is_refused) {
  TempDir dir;
  const std::string src = dir.write("a.docx", testing::docx_from_body(para("第1条（目的）") + para("本文")));
  // The digest stands for the content at import. It is passed along so that the engine can tell
  // whether the indices in the list still belong to this file.
  const std::string digest = docx::WordDocument::open(src).source_digest();
  std::vector<FormattingCandidate> list;
  list.emplace_back("header:0", CandidateType::ARTICLE_HEADER, 0, -1, "", "");

  // The same bytes written again: still the imported document.
  dir.write("a.docx", testing::read_bytes(src));
  EXPECT_EQ(FormattingEngine().apply_and_save(src, "", list, digest).applied, 1);

  // Other content under the same name: the candidates belong to the old one.
  dir.write("a.docx", testing::docx_from_body(para("本文") + para("第1条（目的）")));
  // The two paragraphs have changed places: index 0 now holds the body text, so the heading
  // candidate would land on the wrong one. The engine must throw before it saves.
  try {
    FormattingEngine().apply_and_save(src, "", list, digest);
    ADD_FAILURE();
  } catch (const FormattingEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("もう一度取り込んで"), std::string::npos) << e.what();
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2);  // the source and the first copy only
}

}  // namespace
}  // namespace pactline::formatting
