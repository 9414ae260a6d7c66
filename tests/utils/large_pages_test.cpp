/*
 * Checks three separate decisions: which glibc malloc settings a second start would get, if any,
 * which document sizes make it pay, and which file size a command line stands for. The first two
 * are asked with plain values, so no test restarts anything or changes the environment. Only the
 * last touches the disk, in a folder it makes and removes itself.
 */
#include "app/utils/large_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pactline::utils {
namespace {

// Results are compared as whole strings, so the order of the three settings matters as much as
// their values.
constexpr const char* OURS =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456";

TEST(LargePages, starts_again_once_and_keeps_what_the_user_set) {
  struct Case {
    const char* name;
    const char* current;
    const char* preload;
    std::optional<std::string> expected;
  };
  // No value means no second start. The user's settings come first and win: with trim_threshold=0
  // already set, only the other two of ours are appended.
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, OURS},
      {"set but empty", "", "", OURS},
      {"another setting of the user's", "glibc.malloc.tcache_count=0", nullptr,
       std::string("glibc.malloc.tcache_count=0:") + OURS},
      {"the user's own trim threshold", "glibc.malloc.trim_threshold=0", nullptr,
       "glibc.malloc.trim_threshold=0:glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432"},
      // Our own second start, or the user's choice of pages: never a further start.
      {"started again already", OURS, nullptr, std::nullopt},
      {"the user's choice of pages", "glibc.malloc.hugetlb=0", nullptr, std::nullopt},
      {"under a preloaded tool", nullptr, "/usr/lib/x86_64-linux-gnu/valgrind/vgpreload_core-amd64-linux.so",
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(large_page_tunables(c.current, c.preload), c.expected) << c.name;
  }
}

// A second start pays only between the two sizes, both included.
TEST(LargePages, pay_only_for_documents_between_the_two_sizes) {
  struct Case {
    std::uint64_t bytes;
    bool pays;
  };
  // One byte to either side of each limit catches a bound that turns exclusive.
  for (const Case& c : {Case{0, false}, Case{LARGE_PAGES_FROM_BYTES - 1, false}, Case{LARGE_PAGES_FROM_BYTES, true},
                        Case{LARGE_PAGES_UP_TO_BYTES, true}, Case{LARGE_PAGES_UP_TO_BYTES + 1, false}}) {
    EXPECT_EQ(large_pages_pay(c.bytes), c.pays) << c.bytes;
  }
}

// Large pages are chosen by the largest document named: options, folders and names of
// nothing count for nothing.
TEST(LargePages, are_chosen_by_the_largest_file_a_command_names) {
  const auto dir = std::filesystem::temp_directory_path() / "pactline_large_pages_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, std::size_t size) {
    std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
    return (dir / name).string();
  };
  std::vector<std::string> args = {"pactline", "format", "--all", write("small.docx", 10), "--out-dir", dir.string(),
                                   write("big.docx", 5000), (dir / "missing.docx").string()};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here on.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(largest_file_named(static_cast<int>(args.size()), argv.data()), 5000u);
  // The first three arguments name no file, so the result is 0 although documents follow in the
  // array: the count sets the end, not the closing null.
  EXPECT_EQ(largest_file_named(3, argv.data()), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pactline::utils
