/*
 * Checks the path from a chosen file to the summary shown for it: import_docx accepts or refuses
 * the path, analyze_document finds candidates, and format_summary_lines turns both into lines of
 * text. The refusals are compared by their full message, since the wording is part of what is
 * tested. The summary tests use an empty document and a hand-built candidate list, which fixes the
 * counts without depending on the analyzers.
 */
#include "app/services/import_service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::services {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using Json = nlohmann::ordered_json;
using testing::para;
using testing::TempDir;

TEST(ImportDocx, accepts_docx_in_any_case_and_refuses_the_rest) {
  TempDir dir;
  const std::string upper = dir.write("CONTRACT.DOCX", testing::docx_from_body(para("第1条") + para("本文")));
  const ImportedDocument imported = import_docx(upper);
  EXPECT_EQ(imported.file_name, "CONTRACT.DOCX");
  EXPECT_EQ(imported.paragraph_count, 2u);
  EXPECT_EQ(imported.joined_text(), "第1条\n本文");
  EXPECT_EQ(imported.file_size, std::filesystem::file_size(upper));

  // A folder with the right extension must be refused too, so the name alone is not enough. The
  // three bad paths, a wrong extension, a folder and an empty string, share one message.
  std::filesystem::create_directories(dir.path() / "folder.docx");
  for (const std::string& path : {dir.write("contract.doc", "x"), (dir.path() / "folder.docx").string(),
                                  std::string()}) {
    try {
      import_docx(path);
      ADD_FAILURE() << path;
    } catch (const ImportError_& e) {
      EXPECT_STREQ(e.what(), "docxファイルを選択してください。");
    }
  }
}

TEST(ImportDocx, damaged_files_name_the_cause) {
  TempDir dir;
  const std::string broken = dir.write("broken.docx", "not a zip at all");
  try {
    import_docx(broken);
    ADD_FAILURE();
  } catch (const ImportError_& e) {
    EXPECT_EQ(std::string(e.what()), "ファイルを開けませんでした: docx 形式（ZIP）のファイルではありません。");
  }
  // Called directly on the path, with no import before it. The cause after the colon is the same
  // as above, and only the opening words tell which step failed.
  try {
    analyze_document(broken, Json::object(), Json::object());
    ADD_FAILURE();
  } catch (const ImportError_& e) {
    EXPECT_EQ(std::string(e.what()), "ファイルを解析できませんでした: docx 形式（ZIP）のファイルではありません。");
  }
}

TEST(FormatSummaryLines, no_paragraphs_gives_four_lines) {
  TempDir dir;
  const ImportedDocument imported = import_docx(dir.write("empty.docx", testing::docx_from_body("<w:sectPr/>")));
  EXPECT_EQ(imported.paragraph_count, 0u);
  const auto candidates = analyze_document(imported.src_path, Json::object(), Json::object());
  EXPECT_EQ(format_summary_lines(imported, candidates),
            (std::vector<std::string>{"段落数: 0", "検出候補: 0 件 （対象 0 / 除外 0）", "", "整形候補は検出されませんでした。"}));
}

// Builds a space candidate that is locked and switched off, so it counts as excluded. The first
// reason is also stored on its own, so reasons must not be empty.
FormattingCandidate locked_space(int pi, std::vector<std::string> reasons) {
  FormattingCandidate c("space:" + std::to_string(pi), CandidateType::NORMALIZE_SPACE, pi, -1, "", "");
  c.enabled = false;
  c.data = core::SpaceData{"", true, reasons.front(), reasons};
  return c;
}

// Candidates go in as space, indent, space, font, yet the kinds come out as font, indent, space.
// The reason counts add up to 3 for 2 protected candidates because the one at paragraph 3 has two
// reasons and counts under both.
TEST(FormatSummaryLines, protection_block_and_kinds_in_declared_order) {
  ImportedDocument imported;
  imported.paragraph_count = 12;
  std::vector<FormattingCandidate> candidates;
  candidates.push_back(locked_space(3, {"tab", "alignment"}));
  candidates.emplace_back("indent:1", CandidateType::INDENT_FIX, 1, -1, "", "");
  candidates.push_back(locked_space(5, {"signature"}));
  candidates.emplace_back("font:0:0", CandidateType::FONT_UNIFY, 0, 0, "", "");
  const std::vector<std::string> expected = {
      "段落数: 12",
      "検出候補: 4 件 （対象 2 / 除外 2）",
      "保護候補：2 件",
      "\u3000・位置合わせ保護：1 件",
      "\u3000・署名欄保護：1 件",
      "\u3000・タブ保護：1 件",
      "\u3000・ぶら下げ保護：0 件",
      "",
      "内訳:",
      "  ・フォント統一: 1 件 （対象 1）",
      "  ・インデント整理: 1 件 （対象 1）",
      "  ・空白整理: 2 件 （対象 0）",
  };
  EXPECT_EQ(format_summary_lines(imported, candidates), expected);

  for (auto& c : candidates) {
    if (c.is_protected()) c.unlock();
  }
  const auto unlocked = format_summary_lines(imported, candidates);
  // With nothing protected, the block's heading and its four reason lines go, leaving 7 of 12
  // lines. The blank line that followed the block moves up to index 2.
  EXPECT_EQ(unlocked.size(), expected.size() - 5);
  EXPECT_EQ(unlocked[2], "");
}

}  // namespace
}  // namespace pactline::services
