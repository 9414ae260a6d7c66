#pragma once

#include <cstddef>
#include <functional>

namespace pactline::parallel {

// Runs task(0) .. task(count - 1), each once, on the calling thread and up to count - 1
// more, taking them in order as threads come free; returns when all have run. Where no
// thread can be started, the calling thread runs them all. The tasks must not depend on
// one another's order. An exception a task throws is rethrown here once all have ended
// (the one of the lowest index when several throw).
void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task);

// Hands the memory that is free but still resident back to the system: what threads freed,
// which only they would take again, and what lies between blocks still in use. Costs a
// walk over the allocator's free lists; for after a stage that freed much.
void release_free_memory();
// Has every thread allocate from the one heap; for a process's start, before any thread.
// Tasks run side by side then leave what they free where the calling thread takes it again,
// not resident in heaps of their own, which raised the peak of formatting a long contract.
void use_one_heap();

}  // namespace pactline::parallel
