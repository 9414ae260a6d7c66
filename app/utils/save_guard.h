#pragma once

#include <string>

// Files a save has made and not yet finished, removed when SIGTERM, SIGINT or SIGHUP ends
// the process in the middle of it (a kill leaves them to the next save's clean-up).
namespace pactline::file_utils {

class SaveGuard {
 public:
  enum class Kind {
    temporary,    // removed whatever it holds
    reservation,  // a name taken by exclusive creation: removed only while still empty
  };
  // Registers `path`; the handlers are installed on first use, for each signal whose
  // disposition is still the default one. A path that does not fit the fixed table
  // (more saves at once than it has slots) is simply not guarded.
  SaveGuard(const std::string& path, Kind kind);
  ~SaveGuard();
  SaveGuard(const SaveGuard&) = delete;
  SaveGuard& operator=(const SaveGuard&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace pactline::file_utils
