#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pactline::utils {

// A document of a few hundred pages is parsed into tens of megabytes of small XML nodes
// and strings. Where the first touch of every 4 KB page is costly (virtual machines
// especially), backing the heap with 2 MB pages halves the time of a format. The C
// library reads that choice (and how it keeps freed memory) only at start-up, so the
// program starts itself once more with it set, the same arguments and environment otherwise. Returns only when that
// is not needed or not possible; the program then runs with ordinary pages.
void restart_with_large_heap_pages(char** argv);

// From this size of the largest document a command reads, 2 MB pages pay for the second
// start. Below it the start is much of the work: a format of a 20 KB contract took 12 ms with
// them against 8 ms without, one of 100 KB 37 against 38 ms, one of 180 KB (500 articles) 60
// against 71 ms and one of 320 KB (1,000 articles) 120 against 150 ms (wall medians of nine
// to fifteen runs in turns on a shared virtual machine).
inline constexpr std::uint64_t LARGE_PAGES_FROM_BYTES = 128 * 1024;
// Up to this size of the largest document a command reads, 2 MB pages pay. Past it (a
// contract of some ten thousand articles, parsed into hundreds of megabytes) the first
// touch of that many of them can cost more than they save: on a virtual machine a format
// of 20,000 articles (5.9 MB) spent 1.8 s in the kernel with them against 0.4 s without.
inline constexpr std::uint64_t LARGE_PAGES_UP_TO_BYTES = 3 * 1024 * 1024;

// Whether a command whose largest document is `bytes` long starts again with 2 MB pages.
constexpr bool large_pages_pay(std::uint64_t bytes) {
  return bytes >= LARGE_PAGES_FROM_BYTES && bytes <= LARGE_PAGES_UP_TO_BYTES;
}

// The size of the largest regular file among `argv[1..]`; 0 when none names one.
std::uint64_t largest_file_named(int argc, char** argv);

// The value GLIBC_TUNABLES starts again with, given its value now and LD_PRELOAD's (either
// null when unset); nothing when no second start is to happen.
std::optional<std::string> large_page_tunables(const char* current, const char* preload);

}  // namespace pactline::utils
