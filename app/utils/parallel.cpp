/*
 * Runs independent tasks side by side and adjusts the glibc heap for such work; elsewhere the heap
 * calls do nothing. The caller and its helper threads draw indices from one shared atomic counter
 * until it reaches the count, so a slow task does not hold up the rest. Failures are kept per
 * index until the helpers are joined.
 */
#include "app/utils/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pactline::parallel {

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        task(i);
      } catch (...) {
        // An exception leaving a helper's function would end the process; each index has its own
        // slot, so no lock is needed.
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  // The caller is a worker too: 3 tasks on 8 cores give min(3, 8) - 1 = 2 helpers.
  const std::size_t wanted = std::min(count, cores) - 1;
  try {
    helpers.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those started and this one share the tasks.
  } catch (const std::bad_alloc&) {
  }
  work();
  for (std::thread& t : helpers) t.join();
  for (const std::exception_ptr& e : failures) {
    if (e) std::rethrow_exception(e);
  }
}

void use_one_heap() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace pactline::parallel
