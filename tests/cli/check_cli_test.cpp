// pactline check, run as a separate process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::cli {
namespace {

using testing::para;

// status keeps -1 for a run that did not end by a normal exit, so it can't be mistaken for one of
// the program's own exit codes.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Standard output comes through the pipe and standard error through a file in dir. That file is
// read only after pclose has waited for the process, when it is complete. Paths are put between
// single quotes unescaped, so they must not hold a single quote.
Result run_check(const std::string& file, const testing::TempDir& dir) {
  const std::string err_file = (dir.path() / "stderr.txt").string();
  const std::string command = std::string("'") + PACTLINE_CLI + "' check '" + file + "' 2>'" + err_file + "'";
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = testing::read_bytes(err_file);
  return r;
}

TEST(PactlineCheck, prints_findings_as_json_and_exits_0) {
  testing::TempDir dir;
  const std::string file =
      dir.write("契約.docx", testing::docx_from_body(para("第1条（目的）") + para("第3条に従う。") + para("第2条（期間）")));
  // Kept to show at the end that checking leaves the input file byte for byte the same.
  const std::string before = testing::read_bytes(file);
  const Result r = run_check(file, dir);
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["file_name"], "契約.docx");
  EXPECT_EQ(j["count"], 1);
  ASSERT_EQ(j["findings"].size(), 1u);
  EXPECT_EQ(j["findings"][0]["kind"], "citation_missing");
  // Indexes count from 0: 第3条 is cited in the second paragraph, and only articles 1 and 2 exist.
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
  // The first row has the right extension but unusable content; the second gets the message that
  // asks for a docx file.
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
