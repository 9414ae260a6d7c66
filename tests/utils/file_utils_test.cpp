/*
 * Checks the file helpers: which paths count as documents, how names and sizes become text, when
 * opening and reading fail, what digests come out and how system errors are worded. Tests that
 * need real files make them in a TempDir of their own, so they share no files. One test changes
 * PATH, which belongs to the whole process, and puts it back before it checks its result. Failures
 * are expected either as false or, for reading, as a std::system_error whose code is compared.
 */
#include "app/utils/file_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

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
  // A folder with a matching name shows that the extension alone is not enough.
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
  // Trimming covers the ideographic space U+3000 as well as ASCII blanks, but a tab inside the
  // name stays. Two question marks still leave a name, "__"; only a name with nothing left becomes
  // "untitled".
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
  // The unit is picked before rounding: 1048575 is one byte short of 1 MB, so it stays in KB, and
  // 1023.999 is printed as "1024.0 KB".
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
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("PATH", path_string(dir.path()).c_str(), 1);
  const bool opened = open_with_default_app(file);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(opened);
}

TEST(ReadFile, only_regular_files_and_the_size_is_checked_first) {
  TempDir dir;
  const std::string small = dir.write("a.bin", "abcdef");
  EXPECT_EQ(read_file(u8path(small)), "abcdef");
  // The cap is inclusive: six bytes pass with a cap of 6, while the cap of 5 in the table gives
  // EFBIG.
  EXPECT_EQ(read_file(u8path(small), 6), "abcdef");
  struct Row {
    const char* name;
    fs::path path;
    std::uint64_t cap;
    int error;
  };
  const fs::path fifo = dir.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // reading it would block for ever
  const Row rows[] = {
      {"larger than the cap", u8path(small), 5, EFBIG},
      {"FIFO", fifo, UINT64_MAX, EINVAL},
      {"folder", dir.path(), UINT64_MAX, EISDIR},
      {"missing", dir.path() / "missing", UINT64_MAX, ENOENT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      read_file(row.path, row.cap);
      // Reached only when read_file returns normally, which is a failure for each of these rows.
      ADD_FAILURE() << "read";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), row.error);
    }
  }
}

TEST(Sha256, known_digests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks of padding.
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding needs a block of its own.
  EXPECT_EQ(sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(DescribeError, japanese_for_the_common_failures) {
  // 12345 is no errno of the system, so it exercises the wording for unknown codes. The search for
  // lower-case Latin letters catches an English system message passed through.
  for (int err : {ENOSPC, EACCES, ENOTDIR, EEXIST, EROFS, 12345}) {
    const std::string text = describe_error(std::error_code(err, std::generic_category()));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << text;
  }
  EXPECT_EQ(describe_error(std::error_code(ENOSPC, std::generic_category())), "ディスクの空き容量が足りません");
}

}  // namespace
}  // namespace pactline::file_utils
