#include "app/utils/save_guard.h"

#include <atomic>
#include <cstring>
#include <mutex>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pactline::file_utils {

namespace {

#ifndef _WIN32
constexpr int SLOTS = 32;
constexpr std::size_t PATH_BYTES = 4096;

// A fixed table, so that the handler reads nothing the allocator owns.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 armed
  int kind = 0;
  char path[PATH_BYTES];
};
Slot slots[SLOTS];

constexpr int GUARDED_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

void remove_unfinished(int sig) {
  for (Slot& s : slots) {
    if (s.state.load(std::memory_order_acquire) != 2) continue;
    if (s.kind == static_cast<int>(SaveGuard::Kind::reservation)) {
      struct stat st;
      // Once the copy has taken the name it holds the data: leave it.
      if (::lstat(s.path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) continue;
    }
    ::unlink(s.path);
  }
  // SA_RESETHAND has put the default action back: the signal ends the process as it would have.
  ::raise(sig);
}

void install_handlers() {
  for (const int sig : GUARDED_SIGNALS) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    // A handler of the program's own, or an ignored signal (nohup), stays as it is.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler != SIG_DFL) continue;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction != nullptr) continue;
    struct sigaction ours {};
    ours.sa_handler = remove_unfinished;
    sigemptyset(&ours.sa_mask);
    for (const int other : GUARDED_SIGNALS) sigaddset(&ours.sa_mask, other);
    ours.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(sig, &ours, nullptr);
  }
}
#endif

}  // namespace

SaveGuard::SaveGuard(const std::string& path, Kind kind) {
#ifndef _WIN32
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  if (path.size() >= PATH_BYTES) return;
  for (int i = 0; i < SLOTS; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
    slots[i].kind = static_cast<int>(kind);
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(2, std::memory_order_release);
    slot_ = i;
    return;
  }
#else
  (void)path;
  (void)kind;
#endif
}

SaveGuard::~SaveGuard() {
#ifndef _WIN32
  if (slot_ >= 0) slots[slot_].state.store(0, std::memory_order_release);
#endif
}

}  // namespace pactline::file_utils
