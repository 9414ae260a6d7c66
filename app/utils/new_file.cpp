#include "app/utils/new_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if defined(__linux__) && !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1 << 0)
#endif

#include "app/utils/file_utils.h"

namespace pactline::file_utils {

namespace fs = std::filesystem;

namespace {

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

constexpr std::string_view TEMP_PREFIX = ".pactline-";
constexpr std::string_view TEMP_SUFFIX = ".tmp";
// A temporary file of ours this old belongs to a run that was killed: a save takes seconds.
constexpr auto STALE_TEMP_AGE = std::chrono::hours(1);

std::system_error os_error(int err, const fs::path& where) {
  return std::system_error(err ? err : EIO, std::generic_category(), path_string(where));
}

// Removes temporary files that killed runs of this program left in `folder`.
void remove_stale_temps(const fs::path& folder) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = path_string(it->path().filename());
    if (name.size() <= TEMP_PREFIX.size() + TEMP_SUFFIX.size() || name.rfind(TEMP_PREFIX, 0) != 0 ||
        name.compare(name.size() - TEMP_SUFFIX.size(), TEMP_SUFFIX.size(), TEMP_SUFFIX) != 0) {
      continue;
    }
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    const auto modified = fs::last_write_time(it->path(), ignored);
    if (!ignored && now - modified > STALE_TEMP_AGE) fs::remove(it->path(), ignored);
  }
}

enum class Publish { done, taken, unsupported };

#ifndef _WIN32
// Writes all of `data` and flushes it to the device; the errno of the first failure is thrown.
void write_all_and_sync(int fd, std::string_view data, const fs::path& where) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, where);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) throw os_error(errno, where);
}

#ifdef __linux__
// An unnamed file in `folder`, given a name only once complete: a crash leaves nothing.
// Returns the path written, or "" when the system or the file system offers no such file.
std::string write_unnamed(const fs::path& folder, const std::function<std::string()>& next_name,
                          std::string_view data) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT || errno == ENOSYS) {
      return {};
    }
    throw os_error(errno, folder);
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  write_all_and_sync(fd, data, folder);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string candidate = next_name();
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, u8path(candidate).c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return candidate;
    }
    if (errno == EEXIST) continue;  // taken meanwhile by another program: look again
    // No /proc, or a file system that cannot link: the named route below handles it.
    if (errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) return {};
    throw os_error(errno, u8path(candidate));
  }
  throw os_error(EEXIST, folder);
}
#endif
#endif

// Gives the complete temporary file `tmp` the name `target` unless `target` exists.
Publish move_no_replace(const fs::path& tmp, const fs::path& target) {
#ifdef _WIN32
  if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return Publish::done;
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return Publish::taken;
  throw std::system_error(static_cast<int>(err), std::system_category(), path_string(target));
#else
  if (::link(tmp.c_str(), target.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return Publish::done;
  }
  if (errno == EEXIST) return Publish::taken;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK &&
      errno != ENOSYS) {
    throw os_error(errno, target);
  }
  // File systems without hard links (FAT, exFAT): a rename that refuses to replace.
#if defined(__linux__) && defined(SYS_renameat2)
  if (::syscall(SYS_renameat2, AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return Publish::done;
  }
  if (errno == EEXIST) return Publish::taken;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) throw os_error(errno, target);
#elif defined(__APPLE__)
  if (::renamex_np(tmp.c_str(), target.c_str(), RENAME_EXCL) == 0) return Publish::done;
  if (errno == EEXIST) return Publish::taken;
  if (errno != ENOTSUP && errno != EINVAL) throw os_error(errno, target);
#endif
  return Publish::unsupported;
#endif
}

}  // namespace

std::pair<std::string, std::string> split_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  // A leading run of dots (".hidden") is part of the stem.
  const auto first_non_dot = name.find_first_not_of('.');
  if (first_non_dot == std::string::npos || dot < first_non_dot) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string _ensure_unique(const std::string& path) {
  const fs::path p = u8path(path);
  if (!path_exists(p)) return path;
  const fs::path parent = p.parent_path();
  const auto [stem, ext] = split_extension(path_string(p.filename()));
  for (unsigned long i = 2;; ++i) {
    const fs::path candidate = parent / u8path(stem + "(" + std::to_string(i) + ")" + ext);
    if (!path_exists(candidate)) return path_string(candidate);
  }
}

namespace {

// The names to try in turn: first the caller's choice; after a clash, numbering starts
// again from the unnumbered name, so that a taken "(2)" never becomes "(2)(2)".
std::function<std::string()> name_chooser(const std::string& wanted, const std::string& base) {
  return [wanted, base, first = true]() mutable -> std::string {
    if (first) {
      first = false;
      if (!path_exists(u8path(wanted))) return wanted;
    }
    return _ensure_unique(base.empty() ? wanted : base);
  };
}

fs::path folder_of(const std::string& path) {
  const fs::path parent = u8path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

std::string write_new_file(const std::string& wanted, std::string_view data, const std::string& base) {
  remove_stale_temps(folder_of(wanted));
#if defined(__linux__)
  if (std::string written = write_unnamed(folder_of(wanted), name_chooser(wanted, base), data); !written.empty()) {
    return written;
  }
#endif
  return _write_new_file_named(wanted, data, base);
}

std::string _write_new_file_named(const std::string& wanted, std::string_view data, const std::string& base) {
  const fs::path target = u8path(wanted);
  const fs::path folder = folder_of(wanted);
  auto next_name = name_chooser(wanted, base);
  std::random_device rd;
  fs::path tmp;
#ifdef _WIN32
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 100 && !f; ++attempt) {
    tmp = folder / u8path(std::string(TEMP_PREFIX) + std::to_string(rd()) + std::string(TEMP_SUFFIX));
    f = _wfopen(tmp.c_str(), L"wxb");
    if (!f && errno != EEXIST) throw os_error(errno, folder);
  }
  if (!f) throw os_error(EEXIST, folder);
  int err = 0;
  if (std::fwrite(data.data(), 1, data.size(), f) != data.size()) err = errno ? errno : EIO;
  if (std::fflush(f) != 0 && !err) err = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
#else
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = folder / u8path(std::string(TEMP_PREFIX) + std::to_string(rd()) + std::string(TEMP_SUFFIX));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throw os_error(errno, folder);
  }
  if (fd < 0) throw os_error(EEXIST, folder);
  int err = 0;
  try {
    write_all_and_sync(fd, data, target);
  } catch (const std::system_error& e) {
    err = e.code().value();
  }
  // Some file systems report a full disk only when the file is closed.
  if (::close(fd) != 0 && !err) err = errno ? errno : EIO;
#endif
  std::error_code ignored;
  if (err) {
    fs::remove(tmp, ignored);
    throw os_error(err, target);
  }
  try {
    for (int attempt = 0; attempt < 10000; ++attempt) {
      const std::string candidate = next_name();
      switch (move_no_replace(tmp, u8path(candidate))) {
        case Publish::done:
          return candidate;
        case Publish::taken:
          continue;  // taken meanwhile by another program: look again
        case Publish::unsupported:
          // Neither a link nor a rename that refuses to replace: a copy could leave
          // a partial file under the final name, a plain rename could replace one.
          throw std::system_error(std::make_error_code(std::errc::operation_not_supported),
                                  path_string(folder));
      }
    }
    throw os_error(EEXIST, target);
  } catch (...) {
    fs::remove(tmp, ignored);
    throw;
  }
}

}  // namespace pactline::file_utils
