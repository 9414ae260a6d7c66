#include "app/utils/file_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/docx_builder.h"

namespace pactline::file_utils {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(IsDocx, accepts_only_existing_regular_files_named_docx) {
  TempDir dir;
  const std::string bak = dir.write("report.docx.bak", "x");
  const std::string upper = dir.write("Report.DocX", "x");
  const std::string japanese = dir.write("契約書.docx", "x");
  fs::create_directories(dir.path() / "x.docx");
  EXPECT_FALSE(is_docx(bak));
  EXPECT_FALSE(is_docx(path_string(dir.path() / "x.docx")));
  EXPECT_FALSE(is_docx(""));
  EXPECT_FALSE(is_docx(path_string(dir.path() / "missing.docx")));
  EXPECT_TRUE(is_docx(upper));
  EXPECT_TRUE(is_docx(japanese));
}

TEST(SanitizeFilename, replaces_forbidden_characters_then_trims) {
  struct Row {
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      {"a:b*c", "a_b_c"},
      {"  ??  ", "__"},
      {"   ", "untitled"},
      {"", "untitled"},
      {"\u3000契約書\u3000", "契約書"},
      {"a\\b/c\"d<e>f|g", "a_b_c_d_e_f_g"},
      {"tab\there", "tab\there"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(sanitize_filename(row.input), row.expected);
  }
}

TEST(HumanReadableSize, one_decimal_in_steps_of_1024) {
  struct Row {
    std::uint64_t bytes;
    const char* expected;
  };
  const Row rows[] = {
      {0, "0.0 B"},          {1023, "1023.0 B"},      {1024, "1.0 KB"},
      {1536, "1.5 KB"},      {1048576, "1.0 MB"},     {1048575, "1024.0 KB"},
      {1073741824, "1.0 GB"}, {1099511627776ull, "1.0 TB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(human_readable_size(row.bytes), row.expected);
  }
}

TEST(OpenWithDefaultApp, missing_file_is_false) {
  EXPECT_FALSE(open_with_default_app(""));
  EXPECT_FALSE(open_with_default_app("/nonexistent/file.docx"));
}

TEST(OpenWithDefaultApp, no_opener_on_the_system_is_false) {
  TempDir dir;
  const std::string file = dir.write("a.docx", "x");
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  ::setenv("PATH", path_string(dir.path()).c_str(), 1);
  const bool opened = open_with_default_app(file);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace pactline::file_utils
