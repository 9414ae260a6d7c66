// The command-line companion, run as a separate process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::cli {
namespace {

using Json = nlohmann::ordered_json;
using testing::para;
using testing::TempDir;

struct Result {
  int status = -1;
  std::string out;
};

// Arguments are single-quoted for the shell; test paths hold no quotes.
Result run(const std::string& args) {
  const std::string command = std::string("'") + PACTLINE_CLI + "' " + args + " 2>/dev/null";
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(PactlineCli, analyze_prints_one_json_object) {
  TempDir dir;
  const std::string file = dir.write("契約書.docx", testing::docx_from_body(para("本文   です") + para("乙　　　　印")));
  const Result r = run("analyze " + quoted(file));
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["file_name"], "契約書.docx");
  EXPECT_EQ(j["paragraph_count"], 2);
  ASSERT_EQ(j["candidates"].size(), 2u);
  const Json& first = j["candidates"][0];
  std::vector<std::string> keys;
  for (const auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "candidate_type", "paragraph_index", "run_index", "before_text",
                                            "after_text", "enabled", "reason", "color", "formatter_key",
                                            "confidence", "extra"}));
  EXPECT_EQ(first["candidate_type"], "normalize_space");
  EXPECT_TRUE(j["candidates"][1]["extra"]["protection_reason"] == "signature");
  EXPECT_EQ(j["summary_lines"][0], "段落数: 2");
}

TEST(PactlineCli, settings_file_is_read_and_never_written) {
  TempDir dir;
  const std::string file = dir.write("a.docx", testing::docx_from_body(para("本文   です")));
  const std::string settings = dir.write("settings.json", R"({"enabled_rules": {"remove_extra_space": false}})");
  const Result r = run("analyze " + quoted(file) + " --settings " + quoted(settings));
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(Json::parse(r.out)["candidates"].empty());
  EXPECT_EQ(testing::read_bytes(settings), R"({"enabled_rules": {"remove_extra_space": false}})");
}

TEST(PactlineCli, exit_status_for_errors_and_usage) {
  TempDir dir;
  EXPECT_EQ(run("analyze " + quoted(dir.write("bad.docx", "junk"))).status, 1);
  EXPECT_EQ(run("analyze " + quoted(dir.write("bad.txt", "junk"))).status, 1);
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("frobnicate x.docx").status, 2);
  EXPECT_EQ(run("analyze").status, 2);
  EXPECT_EQ(run("analyze x.docx --settings").status, 2);
  EXPECT_EQ(run("analyze x.docx --settings " + quoted(dir.write("s.json", "[1]"))).status, 2);
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("pactline analyze FILE.docx"), std::string::npos);
}

}  // namespace
}  // namespace pactline::cli
