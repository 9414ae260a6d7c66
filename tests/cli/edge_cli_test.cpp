// The command line against hostile names, files and environments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/cli/run_pactline.h"

namespace pactline::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::para;
using testing::TempDir;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The raw text of member `key` in a JSON line, with the \udcXX escapes of bytes turned back
// into those bytes and the other escapes read as JSON reads them.
std::string raw_member(const std::string& line, const std::string& key) {
  const std::string opening = "\"" + key + "\":\"";
  const auto start = line.find(opening);
  if (start == std::string::npos) return "(missing)";
  std::string out;
  for (std::size_t i = start + opening.size(); i < line.size() && line[i] != '"'; ++i) {
    if (line.compare(i, 4, "\\udc") == 0) {
      out += static_cast<char>(std::stoi(line.substr(i + 4, 2), nullptr, 16));
      i += 5;
    } else if (line[i] == '\\') {
      out += Json::parse("\"" + line.substr(i, 2) + "\"").get<std::string>();
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

TEST(PactlineEdges, a_fifo_named_app_log_blocks_no_command) {
  TempDir data;
  fs::create_directories(data.path() / "logs");
  ASSERT_EQ(::mkfifo((data.path() / "logs" / "app.log").c_str(), 0600), 0);
  TempDir dir;
  const std::string file = dir.write("a.docx", testing::docx_from_body(para("第1条 本文")));
  // Before, opening the log waited for a reader for ever: the shell's timeout ends such a run.
  const Result r = run_pactline("check " + quoted(file), "",
                                "PACTLINE_DEV_DATA_DIR=" + quoted(data.path().string()) + " timeout 60");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Json::parse(r.out)["paragraph_count"], 1);
  EXPECT_TRUE(fs::is_fifo(data.path() / "logs" / "app.log"));
}

TEST(PactlineEdges, a_double_dash_ends_the_options) {
  TempDir dir;
  const std::string file = dir.write("--all.docx", testing::docx_from_body(para("本文   です")));
  const std::string here = "cd " + quoted(dir.path().string()) + " &&";
  Result r = run_pactline("check -- --all.docx", "", here);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Json::parse(r.out)["file_name"], "--all.docx");
  r = run_pactline("analyze -- -v.docx", "", here);
  EXPECT_EQ(r.status, 1);  // "-v.docx" is a file here, and there is none
  r = run_pactline("format -- --all.docx", "", here);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Json::parse(r.out)["applied"], 1);
  EXPECT_TRUE(fs::exists(dir.path() / "--all_整形済み.docx"));
  r = run_pactline("check -- --help.docx", "", here);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
}

// When the change list cannot be written the copy stays saved, and the record says both.
TEST(PactlineEdges, a_change_list_that_cannot_be_written_leaves_the_saved_copy_reported) {
  TempDir dir;
  const std::string file = dir.write("契約書.docx", testing::docx_from_body(para("本文   です")));
  const std::string err = (dir.path() / "err.txt").string();
  const Result r = run_pactline("format " + quoted(file) + " --report " + quoted((dir.path() / "no" / "a.csv").string()), err);
  EXPECT_EQ(r.status, 3);
  const Json line = Json::parse(r.out);
  EXPECT_FALSE(line.contains("error"));
  ASSERT_TRUE(line.contains("output_path"));
  EXPECT_TRUE(fs::exists(line["output_path"].get<std::string>()));
  EXPECT_EQ(line["applied"], 1);
  EXPECT_EQ(line["report_error"], "変更一覧を保存できませんでした。保存先のフォルダが見つかりません。");
  EXPECT_EQ(r.err.find("予期せぬ"), std::string::npos) << r.err;
}

TEST(PactlineEdges, names_that_are_no_utf8_round_trip_in_the_output) {
  TempDir dir;
  const std::string name = "\x8C\x5F\x96\xF1.docx";  // 契約.docx in Shift_JIS
  const std::string file = dir.write(name, testing::docx_from_body(para("本文   です")));
  const Result r = run_pactline("format " + quoted(file));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("\xEF\xBF\xBD"), std::string::npos) << r.out;  // no U+FFFD
  EXPECT_EQ(raw_member(r.out, "file"), file);
  const std::string output = raw_member(r.out, "output_path");
  EXPECT_EQ(output, (dir.path() / "\x8C\x5F\x96\xF1_整形済み.docx").string());
  EXPECT_TRUE(fs::exists(output));
}

TEST(PactlineEdges, a_font_size_word_refuses_is_refused_naming_the_setting) {
  TempDir dir;
  const std::string file =
      dir.write("a.docx", testing::docx_from_body("<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>本文</w:t></w:r></w:p>"));
  for (const char* size : {"0", "5000"}) {
    const std::string settings = dir.write("s.json", std::string(R"({"style_options": {"font_size": )") + size + "}}");
    const std::string err = (dir.path() / "err.txt").string();
    const Result r = run_pactline("format " + quoted(file) + " --settings " + quoted(settings), err);
    EXPECT_EQ(r.status, 2) << size;
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("「font_size」は 1〜1638 ポイント"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "a_整形済み.docx"));
}

// A value the analysis cannot read is refused before any file is read, naming the setting,
// for every command that reads settings; the same file with good values passes.
TEST(PactlineEdges, a_style_option_that_cannot_be_read_is_refused_naming_the_setting) {
  TempDir dir;
  const std::string file = dir.write("a.docx", testing::docx_from_body(para("第1条（目的）") + para("本文")));
  const std::string bad = dir.write("bad.json", R"({"style_options": {"line_spacing": "広め", "indent_policy": 2}})");
  const std::string err = (dir.path() / "err.txt").string();
  for (const char* command : {"analyze", "model", "format"}) {
    SCOPED_TRACE(command);
    const Result r = run_pactline(std::string(command) + " " + quoted(file) + " --settings " + quoted(bad), err);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("設定「line_spacing」は数値で指定してください（指定値: \"広め\"）。 "
                         "設定「indent_policy」は文字列で指定してください（指定値: 2）。 "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
  }
  EXPECT_FALSE(fs::exists(dir.path() / "a_整形済み.docx"));
  const std::string good = dir.write("good.json", R"({"style_options": {"line_spacing": "1.5", "indent_policy": "none"}})");
  EXPECT_EQ(run_pactline("analyze " + quoted(file) + " --settings " + quoted(good), err).status, 0);
}

TEST(PactlineEdges, line_and_paragraph_separators_leave_one_line_per_record) {
  TempDir dir;
  const std::string file = dir.write("a.docx", testing::docx_from_body(para("第1条\xE2\x80\xA8本文\xE2\x80\xA9です")));
  for (const std::string command : {"analyze", "model", "check"}) {
    const Result r = run_pactline(command + " " + quoted(file));
    ASSERT_EQ(r.status, 0) << command;
    EXPECT_EQ(r.out.find("\xE2\x80\xA8"), std::string::npos) << command;
    EXPECT_EQ(r.out.find("\xE2\x80\xA9"), std::string::npos) << command;
    EXPECT_NO_THROW(Json::parse(r.out)) << command;
  }
}

// `bytes` with the stored CRC-32 of the entry `name` changed in its local header and in the
// directory, so that its data no longer checks out.
std::string with_wrong_crc(std::string bytes, const std::string& name) {
  const std::pair<std::string, std::pair<std::size_t, std::size_t>> headers[] = {{"PK\x03\x04", {14, 30}},
                                                                                 {"PK\x01\x02", {16, 46}}};
  for (const auto& [signature, at_of] : headers) {
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
      if (bytes.compare(at + at_of.second, name.size(), name) == 0) bytes[at + at_of.first] ^= 0x5A;
    }
  }
  return bytes;
}

// A damaged part that holds no body text: the copy is saved in both modes, the part copied as
// it was, and the wording check names what it could not compare.
TEST(PactlineEdges, a_damaged_part_without_body_text_is_copied_and_named_by_the_wording_check) {
  TempDir dir;
  auto entries = testing::unzip(testing::docx_from_body(para("本文   です")));
  const std::string footer = "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p>";
  entries.emplace_back("word/footer1.xml", footer);
  const std::string theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>";
  entries.emplace_back("word/theme/theme1.xml", theme);
  const std::string file =
      dir.write("契約書.docx", with_wrong_crc(testing::make_zip(entries), "word/theme/theme1.xml"));
  EXPECT_EQ(run_pactline("analyze " + quoted(file)).status, 0);
  for (const std::string mode : {"", " --track-changes"}) {
    SCOPED_TRACE(mode);
    const std::string err = (dir.path() / "err.txt").string();
    const Result r = run_pactline("format " + quoted(file) + mode, err);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Json line = Json::parse(r.out);
    const std::string check = line["wording_check"];
    EXPECT_EQ(check.rfind("文言の変更：なし（非空白文字 4 字を照合。", 0), 0u) << check;
    EXPECT_NE(check.find("word/footer1.xml、word/theme/theme1.xml は読み取れないため照合していません"), std::string::npos)
        << check;
    // Both parts as they were: the theme's checksum put right again reads the same text.
    const std::string saved = testing::read_bytes(line["output_path"]);
    std::map<std::string, std::string> parts;
    for (auto& [name, data] : testing::unzip(with_wrong_crc(saved, "word/theme/theme1.xml"))) parts[name] = data;
    EXPECT_EQ(parts["word/footer1.xml"], footer);
    EXPECT_EQ(parts["word/theme/theme1.xml"], theme);
  }
}

}  // namespace
}  // namespace pactline::cli
