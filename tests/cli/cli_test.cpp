// The command-line companion, run as a separate process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/constants.h"
#include "app/utils/paths.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/cli/run_pactline.h"
#include "tests/support/isolated_user_data.h"

namespace pactline::cli {
namespace {

using Json = nlohmann::ordered_json;
using testing::para;
using testing::TempDir;

// Drives the command-line program from outside and judges it by exit status, JSON on standard
// output, text on standard error and the files it leaves behind. Tests build small documents in a
// temporary folder, put their paths into an argument string that a shell reads, and parse what
// comes back. JSON is held in an ordered type, so comparisons of dumped text also fix the order of
// members. Runs within one test share the folder, so their order matters: a name such as "(2)" is
// expected only because an earlier run took the plain one. Tests that inspect standard error pass
// a capture path to run_pactline directly.
Result run(const std::string& args) { return run_pactline(args); }

// Single quotes keep blanks, parentheses and Japanese names as one shell word. The text itself
// must hold no single quote, since nothing is escaped here and the quote would end the word early.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The first paragraph has a run of blanks to tidy, the second the wide gap before a seal mark.
// Both are reported as candidates, the second with its protection reason, so protected places are
// listed rather than dropped.
TEST(PactlineCli, analyze_prints_one_json_object) {
  TempDir dir;
  const std::string file = dir.write("契約書.docx", testing::docx_from_body(para("本文   です") + para("乙　　　　印")));
  const Result r = run("analyze " + quoted(file));
  ASSERT_EQ(r.status, 0);
  // One newline in the whole output means one record on one line, which is what line-based readers
  // rely on.
  ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["file_name"], "契約書.docx");
  EXPECT_EQ(j["paragraph_count"], 2);
  ASSERT_EQ(j["candidates"].size(), 2u);
  const Json& first = j["candidates"][0];
  std::vector<std::string> keys;
  // The ordered JSON type walks members in the order they were printed, so the comparison below
  // fails on a reordered key as well as on a missing or added one.
  for (const auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "candidate_type", "paragraph_index", "run_index", "before_text",
                                            "after_text", "enabled", "reason", "color", "formatter_key",
                                            "confidence", "extra"}));
  EXPECT_EQ(first["candidate_type"], "normalize_space");
  EXPECT_TRUE(j["candidates"][1]["extra"]["protection_reason"] == "signature");
  EXPECT_EQ(j["summary_lines"][0], "段落数: 2");
  EXPECT_TRUE(j["left_alone"]["tables"].empty());
  EXPECT_TRUE(j["left_alone"]["messages"].empty());
}

TEST(PactlineCli, analyze_names_the_tables_it_leaves_alone) {
  TempDir dir;
  const std::string cell = "<w:tc><w:p><w:r><w:t>甲</w:t></w:r></w:p></w:tc>";
  // A table of one row and two cells between two body paragraphs. Each cell holds one paragraph,
  // hence 1 row, 2 columns and 2 paragraphs in the record and in the message.
  const std::string file = dir.write(
      "t.docx", testing::docx_from_body(para("前文") + "<w:tbl><w:tr>" + cell + cell + "</w:tr></w:tbl>" + para("後文")));
  const Result r = run("analyze " + quoted(file));
  ASSERT_EQ(r.status, 0);
  const Json j = Json::parse(r.out)["left_alone"];
  ASSERT_EQ(j["tables"].size(), 1u);
  EXPECT_EQ(j["tables"][0], Json::parse(R"({"before_paragraph":1,"rows":1,"columns":2,"paragraphs":2})"));
  EXPECT_EQ(j["messages"][0], "表の中の文章（表1個、2段落）は整形の対象外です。");
}

TEST(PactlineCli, settings_file_is_read_and_never_written) {
  TempDir dir;
  const std::string file = dir.write("a.docx", testing::docx_from_body(para("本文   です")));
  // A byte-order mark and a switch written as 0 read as the window reads them.
  for (const std::string text : {R"({"enabled_rules": {"remove_extra_space": false}})",
                                 "\xEF\xBB\xBF{\"enabled_rules\": {\"remove_extra_space\": false}}",
                                 R"({"enabled_rules": {"remove_extra_space": 0}})"}) {
    SCOPED_TRACE(text);
    const std::string settings = dir.write("settings.json", text);
    const Result r = run("analyze " + quoted(file) + " --settings " + quoted(settings));
    ASSERT_EQ(r.status, 0);
    // The same run of three blanks gives a normalize_space candidate under default settings, so an
    // empty list shows that the switch was read and took effect.
    EXPECT_TRUE(Json::parse(r.out)["candidates"].empty());
    // Compared byte for byte, so even dropping the byte-order mark or rewriting 0 as false would
    // fail.
    EXPECT_EQ(testing::read_bytes(settings), text);
  }
}

// Splits the output at newlines and parses each piece. A final newline adds no empty element:
// "{}\n{}\n" gives two records. A blank line in between would make the parser throw and so fail
// the test.
std::vector<Json> lines_of(const std::string& out) {
  std::vector<Json> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    lines.push_back(Json::parse(out.substr(start, end - start)));
    // Must come before the step forward: npos + 1 wraps to 0, and the loop would start over at the
    // first line without end. The substr above copes with npos, as the huge length is cut to the
    // end of the text.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The body has four paragraphs: 0 with extra blanks, 1 the seal line, 2 and 3 empty. Candidate ids
// carry the paragraph number, so space:1 is the seal line and empty:3 the second empty paragraph.
TEST(PactlineCli, format_switches_and_one_line_per_file) {
  TempDir dir;
  const std::string body = para("本文   です") + para("乙　　　　印") + para("") + para("");
  const std::string a = dir.write("a.docx", testing::docx_from_body(body));
  const std::string b = dir.write("b.docx", testing::docx_from_body(body));
  // Despite its name this holds the input's bytes before any run; the comparison further down uses
  // it to show that formatting never touches the source file.
  const std::string out = testing::read_bytes(a);

  Result r = run("format " + quoted(a) + " --out-dir " + quoted(dir.path().string() + "/out"));
  ASSERT_EQ(r.status, 0);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["applied"], 2);  // the protected seal line stays off
  EXPECT_EQ(lines[0]["skipped_disabled"], 1);
  EXPECT_EQ(lines[0]["applied_by_type"].dump(), R"({"remove_empty_paragraph":1,"normalize_space":1})");
  EXPECT_EQ(lines[0]["output_path"], dir.path().string() + "/out/a_整形済み.docx");
  EXPECT_EQ(lines[0]["summary_lines"][7], "空段落整理：1件");

  // Enabling does not lift protection: space:1 still stays off, and with empty:3 disabled only
  // space:0 is left, so 1 is applied. The earlier run already wrote the plain output name, which
  // is why the copy of the first file is numbered (2).
  r = run("format " + quoted(a) + " " + quoted(b) + " --enable space:1 --disable empty:3 --out-dir " +
          quoted(dir.path().string() + "/out"));
  lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["applied"], 1);
  EXPECT_EQ(lines[0]["output_path"], dir.path().string() + "/out/a_整形済み(2).docx");
  EXPECT_EQ(lines[1]["file"], b);

  // Unlocking is what admits the seal line: the two default changes plus space:1 make 3. The run
  // after it reaches the same 3 with --all, which therefore includes protected candidates.
  r = run("format " + quoted(a) + " --unlock space:1 --out-dir " + quoted(dir.path().string() + "/out"));
  EXPECT_EQ(lines_of(r.out)[0]["applied"], 3);
  r = run("format " + quoted(a) + " --all --out-dir " + quoted(dir.path().string() + "/out"));
  EXPECT_EQ(lines_of(r.out)[0]["applied"], 3);
  EXPECT_EQ(testing::read_bytes(a), out);

  // A document that fails does not stop the batch: the good file still gets its output path, the
  // bad one a record with an error, and the exit status becomes 1.
  r = run("format " + quoted(a) + " " + quoted(dir.write("bad.docx", "junk")) + " --out-dir " +
          quoted(dir.path().string() + "/out"));
  EXPECT_EQ(r.status, 1);
  lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].contains("output_path"));
  EXPECT_EQ(lines[1]["error"], "ファイルを開けませんでした: docx 形式（ZIP）のファイルではありません。");
}

// Compares the document as read with the model after its candidates are applied. Of the two empty
// paragraphs only the second is a candidate, so 3 original paragraphs become 2 virtual ones.
TEST(PactlineCli, model_shows_both_models_and_the_grouping) {
  TempDir dir;
  const std::string file = dir.write("m.docx", testing::docx_from_body(para("第1条（目的）") + para("") + para("")));
  const Result r = run("model " + quoted(file));
  ASSERT_EQ(r.status, 0);
  const Json j = Json::parse(r.out);
  ASSERT_EQ(j["original"].size(), 3u);
  ASSERT_EQ(j["virtual"].size(), 2u);
  EXPECT_EQ(j["virtual"][0]["runs"][0].dump(), R"({"text":"第1条（目的）","font_name":null,"size_pt":null,"bold":true})");
  EXPECT_EQ(j["virtual"][0]["modification_types"].dump(), R"(["article_header"])");
  // Keys are paragraph numbers of the original, not of the virtual model: paragraph 2 is listed
  // although it no longer exists in the latter.
  EXPECT_EQ(j["by_paragraph"].dump(), R"({"0":["article:0"],"2":["empty:2"]})");
  EXPECT_EQ(run("model " + quoted(file) + " --disable article:0").status, 0);
  EXPECT_EQ(run("model " + quoted(dir.write("x.docx", "junk"))).status, 1);
}

TEST(PactlineCli, format_with_tracked_changes_and_a_change_report) {
  TempDir dir;
  const std::string file = dir.write("契約書.docx", testing::docx_from_body(para("本文   です") + para("") + para("")));
  const std::string report = dir.path().string() + "/一覧.csv";
  Result r = run("format " + quoted(file) + " --track-changes --report " + quoted(report));
  ASSERT_EQ(r.status, 0);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["output_path"], dir.path().string() + "/契約書_整形済み(変更履歴).docx");
  EXPECT_EQ(lines[0]["applied"], 2);
  EXPECT_EQ(lines[0]["skipped_revisions"].size(), 0u);
  // The 4 characters are those of 本文です; the blanks being removed do not count, so tidying them
  // leaves the wording check unchanged.
  EXPECT_EQ(lines[0]["wording_check"], "文言の変更：なし（非空白文字 4 字を照合）");
  EXPECT_EQ(lines[0]["report_path"], report);
  const std::string csv = testing::read_bytes(report);
  // A search from the end limited to position 0 is a prefix test: the byte-order mark must be the
  // very first thing in the list, directly before the header row.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF\"条\",\"段落\"", 0), 0u);
  EXPECT_NE(csv.find("\r\n\"\",\"1\",\"空白整理\",\"本文   です\",\"本文   です\",\"本文 です\",\"連続する空白を整理\",\"適用\",\"1\"\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\n\r\n\"文言の変更：なし（非空白文字 4 字を照合）\"\r\n"), std::string::npos);
  // The body part is picked by its position in the archive, not by name, so this relies on the
  // entry order of the test document.
  const std::string xml = testing::unzip(testing::read_bytes(lines[0]["output_path"]))[2].second;
  // Three blanks become one, so the tracked deletion holds exactly two. Without the preserve
  // attribute, blanks at the edges of the text would not be kept.
  EXPECT_NE(xml.find("<w:delText xml:space=\"preserve\">  </w:delText>"), std::string::npos);
  EXPECT_NE(xml.find("w:author=\"Quorvel Pactline（空白整理）\""), std::string::npos);
  EXPECT_NE(xml.find("w:author=\"Quorvel Pactline（空段落整理）\""), std::string::npos);

  // One author for every revision, by option or by the settings.
  const std::string settings = dir.write("s.json", R"({"revision_author": "法務部"})");
  for (const std::string& option : {std::string("--author 法務部"), "--settings " + quoted(settings)}) {
    SCOPED_TRACE(option);
    r = run("format " + quoted(file) + " --track-changes --out-dir " + quoted(dir.path().string() + "/by") + " " + option);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string one = testing::unzip(testing::read_bytes(lines_of(r.out)[0]["output_path"]))[2].second;
    EXPECT_NE(one.find("w:author=\"法務部\""), std::string::npos);
    EXPECT_EQ(one.find("Quorvel"), std::string::npos);
    // Clears the output folder so that the second way of naming the author starts from the same
    // state as the first.
    std::filesystem::remove_all(dir.path() / "by");
  }
  // An empty author is refused as wrong usage, and so is one with a control character. In the next
  // line the double quotes let the shell run printf, which puts a real tab between a and b.
  EXPECT_EQ(run("format " + quoted(file) + " --track-changes --author ''").status, 2);
  EXPECT_EQ(run("format " + quoted(file) + " --track-changes --author \"$(printf 'a\\tb')\"").status, 2);

  // Without the flag the plain copy is written, and a second report gets a number.
  r = run("format " + quoted(file) + " --report " + quoted(report));
  lines = lines_of(r.out);
  EXPECT_EQ(lines[0]["output_path"], dir.path().string() + "/契約書_整形済み.docx");
  EXPECT_FALSE(lines[0].contains("skipped_revisions"));
  EXPECT_EQ(lines[0]["report_path"], dir.path().string() + "/一覧(2).csv");
  // Its rows are taken from the candidates before they are let go for the save.
  EXPECT_NE(testing::read_bytes(lines[0]["report_path"])
                .find("\"\",\"1\",\"空白整理\",\"本文   です\",\"本文   です\",\"本文 です\",\"連続する空白を整理\",\"適用\""),
            std::string::npos);
}

// Status 1 stands for a document that cannot be processed, 2 for a wrong command line or unusable
// settings. x.docx is never created, so the 2 in those rows also shows that options and settings
// are judged before the document is opened.
TEST(PactlineCli, exit_status_for_errors_and_usage) {
  TempDir dir;
  EXPECT_EQ(run("analyze " + quoted(dir.write("bad.docx", "junk"))).status, 1);
  EXPECT_EQ(run("analyze " + quoted(dir.write("bad.txt", "junk"))).status, 1);
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("frobnicate x.docx").status, 2);
  EXPECT_EQ(run("analyze").status, 2);
  EXPECT_EQ(run("analyze x.docx --settings").status, 2);
  // Valid JSON, but an array at the top level, where settings must be an object.
  EXPECT_EQ(run("analyze x.docx --settings " + quoted(dir.write("s.json", "[1]"))).status, 2);
  // A settings path naming a FIFO is refused at once instead of waiting for a writer;
  // a file nested far too deep is refused instead of crashing.
  const std::string fifo = (dir.path() / "settings.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run("analyze x.docx --settings " + quoted(fifo)).status, 2);
  const std::string deep = "{\"x\":" + std::string(150000, '[') + std::string(150000, ']') + "}";
  const std::string doc = dir.write("ok.docx", testing::docx_from_body(para("本文")));
  // Uses a document that opens, so that the 150000 nested arrays are the only possible reason for
  // the refusal.
  EXPECT_EQ(run("analyze " + quoted(doc) + " --settings " + quoted(dir.write("deep.json", deep))).status, 2);
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("pactline analyze FILE.docx"), std::string::npos);
  // The exit codes are listed, each with its meaning.
  const std::string codes = help.out.substr(help.out.find("exit status"));
  for (const char* code : {"\n  0  success", "\n  1  a document", "\n  2  wrong usage"}) {
    EXPECT_NE(codes.find(code), std::string::npos) << code;
  }
}

TEST(PactlineCli, version_prints_name_and_version) {
  const Result r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(APP_NAME) + " " + APP_VERSION + "\n");
}

// Log lines go to app.log in the user data folder; the terminal sees them only with -v.
TEST(PactlineCli, log_lines_go_to_the_log_file_unless_verbose) {
  TempDir dir;
  // The started program inherits this variable, so its log lands in the temporary folder instead
  // of the user's own data.
  const testing::ScopedEnv data(paths::DEV_DATA_DIR_VARIABLE, (dir.path() / "data").c_str());
  const std::string file = dir.write("契約書.docx", testing::docx_from_body(para("本文   です")));
  const std::string err = (dir.path() / "stderr.txt").string();
  const std::string log = (dir.path() / "data" / "logs" / "app.log").string();

  Result r = run_pactline("analyze " + quoted(file), err);
  ASSERT_EQ(r.status, 0);
  // Must be empty although the run did log: the next check finds that line in the file.
  EXPECT_EQ(r.err, "");
  EXPECT_NE(testing::read_bytes(log).find("[INFO] quorvel_pactline: 取り込み完了: 契約書.docx"), std::string::npos);

  for (const char* flag : {"-v", "--verbose"}) {
    r = run_pactline(std::string(flag) + " analyze " + quoted(file), err);
    ASSERT_EQ(r.status, 0) << flag;
    EXPECT_NE(r.err.find("[INFO] quorvel_pactline: 取り込み完了: 契約書.docx"), std::string::npos) << flag;
    EXPECT_EQ(Json::parse(r.out)["file_name"], "契約書.docx");  // standard output stays JSON only
  }
}

// Every error is one Japanese line on standard error, whatever went wrong.
TEST(PactlineCli, errors_are_one_japanese_line) {
  TempDir dir;
  const std::string bad = quoted(dir.write("bad.docx", "junk"));
  const std::string err = (dir.path() / "stderr.txt").string();
  struct Row {
    std::string args;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {"analyze " + bad, 1, "ファイルを開けませんでした: "},
      {"", 2, "pactline: コマンドが指定されていません。使い方は pactline --help で表示できます。"},
      {"frobnicate x.docx", 2, "pactline: コマンド「frobnicate」はありません。"},
      {"analyze", 2, "pactline: analyze には FILE.docx をちょうど1つ指定してください。"},
      {"format --all", 2, "pactline: format には FILE.docx を1つ以上指定してください。"},
      {"analyze x.docx --settings", 2, "pactline: オプション --settings には値が必要です。"},
      {"analyze x.docx --out-dir d", 2, "pactline: オプション --out-dir は analyze では使えません。"},
      {"analyze x.docx --settings " + quoted(dir.path().string() + "/none.json"), 2, "pactline: 設定ファイルを読み込めません"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    const Result r = run_pactline(row.args, err);
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // One newline in total, together with the check that it is the last character, means exactly
    // one finished line and no further output after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  }
}

}  // namespace
}  // namespace pactline::cli
