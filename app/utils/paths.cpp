/*
 * Works out where the program's own files and the user's files lie. The base folder comes from the
 * build mode: the source tree in a development run, otherwise the folder of the executable. The
 * user data folder comes from the environment, with the password database as a fallback, and the
 * settings and log paths are built on it. An empty string means there is no such folder and is
 * passed on as it is, so callers must test for it.
 */
#include "app/utils/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include "app/constants.h"
#include "app/utils/file_utils.h"

namespace pactline::paths {

namespace fs = std::filesystem;
using file_utils::path_string;
using file_utils::u8path;

namespace {

std::string join(const std::string& base, const std::string& name) {
  return path_string(u8path(base) / u8path(name));
}

[[maybe_unused]] std::string executable_dir() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // The returned length leaves out the terminator, so this cuts the unused padding; a failed call
  // returns 0 and the folder comes out empty.
  buffer.resize(n);
  return path_string(fs::path(buffer).parent_path());
#else
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link the working folder stands in for the program's folder.
  if (ec) return path_string(fs::current_path(ec));
  return path_string(exe.parent_path());
#endif
}

}  // namespace

bool is_frozen() {
#ifdef PACTLINE_DEV_RUN
  return false;
#else
  return true;
#endif
}

std::string app_base_dir() {
#ifdef PACTLINE_DEV_RUN
  return PACTLINE_SOURCE_DIR;
#else
  return executable_dir();
#endif
}

std::string resolve_user_data_dir(bool frozen, const std::string& base_dir, const char* appdata,
                                  const char* home, const std::string& account_home) {
  if (!frozen) return base_dir;
  // A variable that is set but empty counts as unset, here and for `home`.
  if (appdata && *appdata) return join(appdata, APP_DIRNAME);
  if (home && *home) return join(home, APP_DIRNAME);
  // Never the working folder: a run started from a document folder would litter it.
  if (!account_home.empty() && u8path(account_home).is_absolute()) return join(account_home, APP_DIRNAME);
  return {};
}

std::string account_home_dir() {
#ifdef _WIN32
  return {};
#else
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // ERANGE means the entry did not fit, so the buffer doubles and the call is repeated. From 16384
  // bytes, six doublings reach the bound of 1 MiB; if that is still too small, `found` stays null
  // and the result is "".
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return (found && found->pw_dir) ? std::string(found->pw_dir) : std::string();
#endif
}

std::string development_data_dir() {
  // The tests point this elsewhere so that they never write into the project tree.
  const char* moved = std::getenv(DEV_DATA_DIR_VARIABLE);
  return (moved && *moved) ? std::string(moved) : app_base_dir();
}

std::string user_data_dir() {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  const bool home_given = home && *home;
  // The password database is asked only when the home variable gives nothing. The development
  // folder is passed in either mode, but an installed build ignores it.
  return resolve_user_data_dir(is_frozen(), development_data_dir(), std::getenv("APPDATA"), home,
                               home_given ? std::string() : account_home_dir());
}

namespace {
// "" when there is no user data folder.
std::string in_user_data(const std::string& name) {
  const std::string dir = user_data_dir();
  // Joining a name to "" would give a relative path such as "settings.json", which would land in
  // the working folder.
  return dir.empty() ? std::string() : join(dir, name);
}
}  // namespace

std::string settings_path() { return in_user_data("settings.json"); }
std::string log_dir() { return in_user_data("logs"); }
std::string sample_docs_dir() { return join(app_base_dir(), "sample_docs"); }
std::string docs_dir() { return join(app_base_dir(), "docs"); }
std::string readme_path() { return join(app_base_dir(), "README.txt"); }

std::optional<std::string> app_icon_path() {
  // With a base of /usr/bin the parent is /usr, so the last candidate lies under /usr/share/icons.
  const fs::path base = u8path(app_base_dir());
  // The last one is where the Debian package puts it, beside the program in /usr/bin.
  for (const fs::path& candidate :
       {base / "assets" / "app.ico", base / "_internal" / "assets" / "app.ico",
        base.parent_path() / "share" / "icons" / "hicolor" / "256x256" / "apps" / "quorvel-pactline.png"}) {
    std::error_code ec;
    // With the error code a candidate that cannot be examined counts as absent instead of
    // throwing, and the next one is tried.
    if (fs::exists(candidate, ec)) return path_string(candidate);
  }
  return std::nullopt;
}

void ensure_user_dirs() {
  if (user_data_dir().empty()) return;
  std::error_code ec;
  fs::create_directories(u8path(user_data_dir()), ec);
  fs::create_directories(u8path(log_dir()), ec);
}

std::vector<std::pair<std::string, std::string>> describe() {
  return {
      {"frozen", is_frozen() ? "True" : "False"},
      {"app_base_dir", app_base_dir()},
      {"user_data_dir", user_data_dir()},
      {"settings_path", settings_path()},
      {"log_dir", log_dir()},
      {"sample_docs_dir", sample_docs_dir()},
      {"docs_dir", docs_dir()},
  };
}

}  // namespace pactline::paths
