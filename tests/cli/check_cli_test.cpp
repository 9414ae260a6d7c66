// pactline check, run as a separate process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/cli/run_pactline.h"

namespace pactline::cli {
namespace {

using testing::para;

Result run_check(const std::string& file, const testing::TempDir& dir) {
  return run_pactline("check '" + file + "'", (dir.path() / "stderr.txt").string());
}

TEST(PactlineCheck, prints_findings_as_json_and_exits_0) {
  testing::TempDir dir;
  const std::string file =
      dir.write("契約.docx", testing::docx_from_body(para("第1条（目的）") + para("第3条に従う。") + para("第2条（期間）")));
  const std::string before = testing::read_bytes(file);
  const Result r = run_check(file, dir);
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["file_name"], "契約.docx");
  EXPECT_EQ(j["count"], 1);
  ASSERT_EQ(j["findings"].size(), 1u);
  EXPECT_EQ(j["findings"][0]["kind"], "citation_missing");
  EXPECT_EQ(j["findings"][0]["paragraphs"], nlohmann::ordered_json::array({1}));
  EXPECT_EQ(testing::read_bytes(file), before);
}

TEST(PactlineCheck, a_document_that_cannot_be_opened_gives_status_1_and_a_japanese_message) {
  testing::TempDir dir;
  struct Row {
    const char* name;
    const char* content;
    const char* message;
  };
  for (const Row& row : {Row{"broken.docx", "not a zip", "ファイルを開けませんでした"},
                         Row{"memo.txt", "text", "docxファイルを選択してください。"}}) {
    SCOPED_TRACE(row.name);
    const Result r = run_check(dir.write(row.name, row.content), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace pactline::cli
