#pragma once

#include <chrono>
#include <cstddef>

namespace pactline::fuzz {

// The time one input may take: every command is linear, so a document of n MiB is done in a
// few seconds per MiB; an input far past that has found a superlinear shape, which the run
// reports as a crash (libFuzzer's own timeout is one figure for every size). The replay of
// saved inputs scales it, as it runs on shared machines beside other builds.
class TimeBudget {
 public:
  TimeBudget(std::size_t input_bytes, const char* target);
  // Aborts, naming the target and the stage, once the budget is spent.
  void check(const char* stage) const;

  static constexpr double SECONDS_BASE = 2.0;
  static constexpr double SECONDS_PER_MIB = 2.0;
  // The factor of every budget (1 when fuzzing).
  static void set_factor(double factor);

 private:
  std::chrono::steady_clock::time_point start_;
  double seconds_;
  const char* target_;
};

}  // namespace pactline::fuzz
