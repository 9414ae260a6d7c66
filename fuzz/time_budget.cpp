/*
 * Measures the time since a budget was made against a limit that grows with the input, and aborts
 * past it.
 */
#include "fuzz/time_budget.h"

#include <cstdio>
#include <cstdlib>

namespace pactline::fuzz {

namespace {
double factor = 1.0;
}  // namespace

void TimeBudget::set_factor(double f) { factor = f; }

// The factor is applied here, so set_factor must come first. For 1 MiB, factor 1 gives 4 s and
// factor 5 gives 20 s.
TimeBudget::TimeBudget(std::size_t input_bytes, const char* target)
    : start_(std::chrono::steady_clock::now()),
      seconds_((SECONDS_BASE + SECONDS_PER_MIB * static_cast<double>(input_bytes) / (1024.0 * 1024.0)) * factor),
      target_(target) {}

// Time counts from construction, so stages add up.
void TimeBudget::check(const char* stage) const {
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
  if (spent.count() <= seconds_) return;
  std::fprintf(stderr, "%s: %s took %.1f s, over the budget of %.1f s for this input's size\n", target_, stage,
               spent.count(), seconds_);
  std::abort();
}

}  // namespace pactline::fuzz
