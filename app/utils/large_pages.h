#pragma once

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

// The value GLIBC_TUNABLES starts again with, given its value now and LD_PRELOAD's (either
// null when unset); nothing when no second start is to happen.
std::optional<std::string> large_page_tunables(const char* current, const char* preload);

}  // namespace pactline::utils
