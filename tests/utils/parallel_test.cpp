/*
 * Checks that for_each_index runs each index exactly once, also for a count of zero, and that a
 * throwing task neither stops the others nor loses its error.
 */
#include "app/utils/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace pactline::parallel {
namespace {

TEST(Parallel, runs_every_task_once_and_reports_the_first_failure_after_all_ran) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
    SCOPED_TRACE(count);
    // Atomic, since tasks may run on several threads at once.
    std::vector<std::atomic<int>> runs(count);
    for_each_index(count, [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  }
  std::vector<std::atomic<int>> runs(40);
  try {
    for_each_index(runs.size(), [&](std::size_t i) {
      ++runs[i];
      // Two tasks fail; the lower index must be reported, whichever throws earlier in time.
      if (i == 7 || i == 30) throw std::runtime_error("task " + std::to_string(i));
    });
    FAIL() << "a failing task must be reported";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 7");
  }
  for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
}

}  // namespace
}  // namespace pactline::parallel
