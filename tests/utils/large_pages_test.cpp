#include "app/utils/large_pages.h"

#include <gtest/gtest.h>

namespace pactline::utils {
namespace {

constexpr const char* OURS =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456";

TEST(LargePages, starts_again_once_and_keeps_what_the_user_set) {
  struct Case {
    const char* name;
    const char* current;
    const char* preload;
    std::optional<std::string> expected;
  };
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

}  // namespace
}  // namespace pactline::utils
