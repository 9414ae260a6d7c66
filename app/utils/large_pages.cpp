#include "app/utils/large_pages.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>
#endif

namespace pactline::utils {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool OWN_ALLOCATOR = true;  // the sanitizer's allocator ignores the settings
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool OWN_ALLOCATOR = true;
#else
constexpr bool OWN_ALLOCATOR = false;
#endif
#else
constexpr bool OWN_ALLOCATOR = false;
#endif

constexpr const char* TUNABLES = "GLIBC_TUNABLES";
// 2 MB pages for the heap; blocks up to 32 MB (a main part, its serialization) taken from
// that heap rather than mapped and unmapped each time; freed memory kept for the next
// step (the copy, the check) instead of handed back and faulted in again.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> SETTINGS = {{
    {"glibc.malloc.hugetlb", "1"},
    {"glibc.malloc.mmap_threshold", "33554432"},
    {"glibc.malloc.trim_threshold", "268435456"},
}};

}  // namespace

std::optional<std::string> large_page_tunables(const char* current, const char* preload) {
  // A preloaded tool (a memory checker, a profiler) watches the process as it was started.
  if (preload && *preload) return std::nullopt;
  // Set already, by an earlier start of ours or by the user: never start a second time.
  if (current && std::strstr(current, SETTINGS[0].first.data())) return std::nullopt;
  std::string value = current ? current : "";
  for (const auto& [name, setting] : SETTINGS) {
    if (value.find(name) != std::string::npos) continue;  // the user's own value stands
    if (!value.empty()) value += ':';
    value.append(name).append("=").append(setting);
  }
  return value;
}

std::uint64_t largest_file_named(int argc, char** argv) {
  std::uint64_t largest = 0;
  for (int i = 1; i < argc && argv; ++i) {
    if (!argv[i]) continue;
    std::error_code error;
    const std::filesystem::path path(argv[i]);
    if (!std::filesystem::is_regular_file(path, error)) continue;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > largest) largest = size;
  }
  return largest;
}

void restart_with_large_heap_pages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  if (OWN_ALLOCATOR || !argv || !argv[0]) return;
  const char* current = std::getenv(TUNABLES);
  const auto value = large_page_tunables(current, std::getenv("LD_PRELOAD"));
  if (!value || setenv(TUNABLES, value->c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Not restarted (no /proc, the file replaced meanwhile...): carry on as we are, and
  // leave the environment as it was for whatever this program starts.
  if (current) {
    setenv(TUNABLES, current, 1);
  } else {
    unsetenv(TUNABLES);
  }
#else
  (void)argv;
#endif
}

}  // namespace pactline::utils
