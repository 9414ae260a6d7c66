#pragma once
// Keeps a test process's settings, logs and window state out of the project tree.

#include <cstdlib>
#include <optional>
#include <string>

#include "app/utils/paths.h"
#include "tests/support/docx_builder.h"

namespace pactline::testing {

// Sets an environment variable (or unsets it, for a null value) for one scope, then
// puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// For its lifetime, the development run's user data folder is a fresh temporary folder,
// unless the environment names one already. Programs the test starts inherit it.
class IsolatedUserData {
 public:
  IsolatedUserData() {
    const char* given = std::getenv(paths::DEV_DATA_DIR_VARIABLE);
    if (!given || !*given) setenv(paths::DEV_DATA_DIR_VARIABLE, dir_.path().c_str(), 1);
  }

 private:
  TempDir dir_;
};

}  // namespace pactline::testing
