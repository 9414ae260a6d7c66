/*
 * Checks how the name of an output file is chosen and how the file is then saved under it.
 * build_output_path and _ensure_unique pick a name that is free at that moment, and write_new_file
 * has to cope when it is taken before the save. The path that write_new_file returns, not the one
 * it was given, therefore tells where the data went. The tests use real files, each in its own
 * TempDir.
 */
#include "app/services/output_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace pactline::services {
namespace {

namespace fs = std::filesystem;
using file_utils::path_string;
using file_utils::u8path;
using testing::TempDir;

// Drops the folder part, which depends on the TempDir, so that tests can compare plain file names.
std::string name_of(const std::string& path) { return path_string(fs::path(file_utils::u8path(path)).filename()); }

TEST(BuildOutputPath, next_to_the_source_when_no_folder_is_given) {
  TempDir dir;
  const std::string src = dir.write("契約書.docx", "x");
  const std::string out = build_output_path(src, "");
  EXPECT_EQ(fs::path(file_utils::u8path(out)).parent_path(), dir.path());
  EXPECT_EQ(name_of(out), "契約書_整形済み.docx");
}

TEST(BuildOutputPath, creates_a_missing_output_folder) {
  TempDir dir;
  const std::string src = dir.write("a.docx", "x");
  const fs::path folder = dir.path() / "out" / "deep";
  const std::string out = build_output_path(src, path_string(folder));
  // Choosing the name already creates the folder, both levels of it, before anything is saved.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::path(file_utils::u8path(out)), folder / "a_整形済み.docx");
}

TEST(BuildOutputPath, numbers_from_two_and_takes_the_first_free_name) {
  TempDir dir;
  const std::string src = dir.write("契約書.docx", "x");
  dir.write("契約書_整形済み.docx", "1");
  dir.write("契約書_整形済み(2).docx", "2");
  EXPECT_EQ(name_of(build_output_path(src, "")), "契約書_整形済み(3).docx");

  // A gap is not skipped: (2) is taken, but the unnumbered name is free and is tried first.
  TempDir other;
  const std::string src2 = other.write("契約書.docx", "x");
  other.write("契約書_整形済み(2).docx", "2");
  EXPECT_EQ(name_of(build_output_path(src2, "")), "契約書_整形済み.docx");
}

TEST(BuildOutputPath, extension_case_kept_and_missing_extension_becomes_docx) {
  TempDir dir;
  // None of these sources exist on disk, so the name is worked out from the path alone.
  EXPECT_EQ(name_of(build_output_path(path_string(dir.path() / "A.DOCX"), "")), "A_整形済み.DOCX");
  EXPECT_EQ(name_of(build_output_path(path_string(dir.path() / "memo"), "")), "memo_整形済み.docx");
  // A leading dot starts a name, not an extension: all of .hidden is kept and .docx is added. In
  // the next case the colon becomes an underscore.
  EXPECT_EQ(name_of(build_output_path(path_string(dir.path() / ".hidden"), "")), ".hidden_整形済み.docx");
  EXPECT_EQ(name_of(build_output_path(path_string(dir.path() / "a:b.docx"), "")), "a_b_整形済み.docx");
}

TEST(EnsureUnique, a_folder_also_takes_the_name) {
  TempDir dir;
  // A directory blocks the name just as a file would, so x.docx moves on to x(2).docx.
  fs::create_directories(dir.path() / "x.docx");
  EXPECT_EQ(name_of(_ensure_unique(path_string(dir.path() / "x.docx"))), "x(2).docx");
  EXPECT_EQ(name_of(_ensure_unique(path_string(dir.path() / "y.docx"))), "y.docx");
}

TEST(WriteNewFile, never_replaces_a_name_taken_after_it_was_chosen) {
  TempDir dir;
  const std::string src = dir.write("a.docx", "source");
  const std::string chosen = build_output_path(src, "");
  // Another program creates the chosen name before we save.
  dir.write("a_整形済み.docx", "someone else's");
  const std::string written = write_new_file(chosen, "ours");
  EXPECT_EQ(name_of(written), "a_整形済み(2).docx");
  EXPECT_EQ(testing::read_bytes(chosen), "someone else's");
  EXPECT_EQ(testing::read_bytes(written), "ours");
  EXPECT_EQ(testing::read_bytes(src), "source");
  // No temporary file is left behind.
  int files = 0;
  // Three entries are the source, the other program's file and ours; a leftover temporary file
  // would make four.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3);
}

TEST(WriteNewFile, unwritable_folder_throws_and_leaves_nothing) {
  TempDir dir;
  const fs::path missing = dir.path() / "no" / "such" / "folder" / "x.docx";
  // Unlike build_output_path, the save does not create missing parent folders; it throws instead.
  EXPECT_THROW(write_new_file(path_string(missing), "data"), std::system_error);
  EXPECT_FALSE(fs::exists(missing));
}

// Both routes: the unnamed file where the system offers one, the named temporary file elsewhere.
TEST(WriteNewFile, a_clash_numbers_from_the_unnumbered_name_and_leaves_no_temporary_file) {
  using Writer = std::string (*)(const std::string&, std::string_view, const std::string&);
  for (Writer write : {Writer(&write_new_file), Writer(&_write_new_file_named)}) {
    TempDir dir;
    const std::string src = dir.write("a.docx", "source");
    dir.write("a_整形済み.docx", "first");
    dir.write("a_整形済み(2).docx", "second");
    // base is the unnumbered name, a_整形済み.docx, whether or not it is free; _ensure_unique then
    // steps past the two taken names to (3).
    const std::string base = output_base_path(src, "");
    const std::string chosen = _ensure_unique(base);
    EXPECT_EQ(name_of(chosen), "a_整形済み(3).docx");
    dir.write("a_整形済み(3).docx", "taken meanwhile");
    // With base passed along, the clash on (3) leads to (4): the number is counted from the
    // unnumbered name, not added to the chosen one.
    const std::string written = write(chosen, "ours", base);
    EXPECT_EQ(name_of(written), "a_整形済み(4).docx");
    EXPECT_EQ(testing::read_bytes(written), "ours");
    EXPECT_EQ(testing::read_bytes(chosen), "taken meanwhile");
    // Five are expected: the source, the three names already taken and ours.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 5);
  }
}

}  // namespace
}  // namespace pactline::services
