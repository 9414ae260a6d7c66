#include "app/utils/new_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if defined(__linux__) && !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1 << 0)
#endif

#include "app/utils/file_utils.h"
#include "app/utils/save_guard.h"

namespace pactline::file_utils {

namespace fs = std::filesystem;

namespace {

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

constexpr std::string_view TEMP_PREFIX = ".pactline-";
constexpr std::string_view TEMP_SUFFIX = ".tmp";
// Where a temporary file of ours cannot be locked, one this old belongs to a run that was
// killed: a save takes seconds.
constexpr auto STALE_TEMP_AGE = std::chrono::hours(1);
constexpr auto LOCK_GRACE = std::chrono::seconds(10);

std::system_error os_error(int err, const fs::path& where) {
  return std::system_error(err ? err : EIO, std::generic_category(), path_string(where));
}

bool all_of(std::string_view s, bool (*pred)(char)) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

// The name of a file under `name`, folded so that a leftover can find the empty file it
// reserved (FNV-1a, sixteen hex digits).
std::string name_tag(const std::string& name) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = HEX[h & 15];
  return out;
}

std::string temp_name(unsigned number) {
  return std::string(TEMP_PREFIX) + std::to_string(number) + std::string(TEMP_SUFFIX);
}

#ifndef _WIN32
// The temporary file's name once it is about to take the name `target`.
std::string reserving_temp_name(unsigned number, const fs::path& target) {
  return std::string(TEMP_PREFIX) + std::to_string(number) + "-" + name_tag(path_string(target.filename())) +
         std::string(TEMP_SUFFIX);
}
#endif

}  // namespace

std::optional<std::string> _own_temp_tag(const std::string& name) {
  if (name.size() <= TEMP_PREFIX.size() + TEMP_SUFFIX.size() || name.rfind(TEMP_PREFIX, 0) != 0 ||
      name.compare(name.size() - TEMP_SUFFIX.size(), TEMP_SUFFIX.size(), TEMP_SUFFIX) != 0) {
    return std::nullopt;
  }
  const std::string_view middle =
      std::string_view(name).substr(TEMP_PREFIX.size(), name.size() - TEMP_PREFIX.size() - TEMP_SUFFIX.size());
  const auto dash = middle.find('-');
  const std::string_view number = middle.substr(0, dash);
  if (number.size() > 10 || !all_of(number, is_digit)) return std::nullopt;
  if (dash == std::string_view::npos) return std::string();
  const std::string_view tag = middle.substr(dash + 1);
  if (tag.size() != 16 || !all_of(tag, is_hex)) return std::nullopt;
  return std::string(tag);
}

namespace {

// True when no running save holds the temporary file `path`: its writer keeps it locked,
// and a lock the system cannot give falls back to the file's age.
bool is_leftover(const fs::path& path, fs::file_time_type now) {
  std::error_code ec;
  const auto modified = fs::last_write_time(path, ec);
  if (ec) return false;
#ifndef _WIN32
  // A save creates its file a moment before it locks it: a file that young may be one.
  if (now - modified < LOCK_GRACE) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) {
    const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    const int err = errno;
    ::close(fd);
    if (locked == 0) return true;
    if (err == EWOULDBLOCK) return false;
  }
#endif
  return now - modified > STALE_TEMP_AGE;
}

// Removes what killed runs of this program left in `folder`: its temporary files, under
// their exact names only, and the empty file a run had reserved for its copy.
void remove_stale_temps(const fs::path& folder) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  std::vector<std::string> reserved_tags;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<std::string> tag = _own_temp_tag(path_string(it->path().filename()));
    if (!tag) continue;
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    if (!is_leftover(it->path(), now)) continue;
    if (fs::remove(it->path(), ignored) && !tag->empty()) reserved_tags.push_back(*tag);
  }
  if (reserved_tags.empty()) return;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored) || it->file_size(ignored) != 0 || ignored) continue;
    const std::string tag = name_tag(path_string(it->path().filename()));
    if (std::find(reserved_tags.begin(), reserved_tags.end(), tag) != reserved_tags.end()) {
      fs::remove(it->path(), ignored);
    }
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
  const int fd = _save_system_calls().open_unnamed(folder.c_str());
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
    if (_save_system_calls().link(proc.c_str(), u8path(candidate).c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return candidate;
    }
    if (errno == EEXIST) continue;  // taken meanwhile by another program: look again
    // No /proc, or a file system that cannot link: the named route below handles it.
    if (errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EXDEV ||
        errno == EMLINK || errno == EINVAL || errno == ENOSYS) {
      return {};
    }
    throw os_error(errno, u8path(candidate));
  }
  throw os_error(EEXIST, folder);
}
#endif
#endif

#ifndef _WIN32
bool is_unsupported(int err) {
  return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EXDEV || err == EMLINK || err == ENOSYS ||
         err == EINVAL;
}
#endif

// Gives the complete temporary file `tmp` the name `target` unless `target` exists: a hard
// link, or a rename that refuses to replace. `unsupported` when the file system has neither.
Publish move_no_replace(const fs::path& tmp, const fs::path& target) {
#ifdef _WIN32
  if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return Publish::done;
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return Publish::taken;
  throw std::system_error(static_cast<int>(err), std::system_category(), path_string(target));
#else
  if (_save_system_calls().link(tmp.c_str(), target.c_str(), 0) == 0) {
    ::unlink(tmp.c_str());
    return Publish::done;
  }
  if (errno == EEXIST) return Publish::taken;
  if (!is_unsupported(errno)) throw os_error(errno, target);
  // File systems without hard links: a rename that refuses to replace.
  if (_save_system_calls().rename_no_replace(tmp.c_str(), target.c_str()) == 0) return Publish::done;
  if (errno == EEXIST) return Publish::taken;
  if (!is_unsupported(errno)) throw os_error(errno, target);
  return Publish::unsupported;
#endif
}

#ifndef _WIN32
// Where neither exists (FAT, exFAT): the name is taken by exclusive creation, an empty file,
// and the complete temporary file renamed over that file of ours. The temporary file's name
// first records the name it reserves, so that after a kill the next save can free it.
Publish move_into_reserved_name(fs::path& tmp, unsigned number, const fs::path& target,
                                std::optional<SaveGuard>& tagged_guard) {
  const fs::path tagged = tmp.parent_path() / u8path(reserving_temp_name(number, target));
  if (tagged != tmp) {
    // Guarded under both names while it moves.
    SaveGuard moving(tagged.string(), SaveGuard::Kind::temporary);
    if (::rename(tmp.c_str(), tagged.c_str()) != 0) throw os_error(errno, target);
    tmp = tagged;
    tagged_guard.reset();
    tagged_guard.emplace(tagged.string(), SaveGuard::Kind::temporary);
  }
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Publish::taken;
    throw os_error(errno, target);
  }
  ::close(fd);
  SaveGuard guard_reserved(target.string(), SaveGuard::Kind::reservation);
  if (_save_system_calls().before_publish) _save_system_calls().before_publish(path_string(target));
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(target.c_str());
    throw os_error(err, target);
  }
  return Publish::done;
}
#endif

SaveSystemCalls& default_calls() {
  static SaveSystemCalls calls{
#ifndef _WIN32
      [](const char* from, const char* to, int flags) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, flags); },
      [](const char* from, const char* to) -> int {
#if defined(__linux__) && defined(SYS_renameat2)
        return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#elif defined(__APPLE__)
        return ::renamex_np(from, to, RENAME_EXCL);
#else
        (void)from;
        (void)to;
        errno = ENOSYS;
        return -1;
#endif
      },
      [](const char* folder) -> int {
#ifdef O_TMPFILE
        return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
        (void)folder;
        errno = EOPNOTSUPP;
        return -1;
#endif
      },
#endif
      nullptr,
  };
  return calls;
}

}  // namespace

SaveSystemCalls& _save_system_calls() { return default_calls(); }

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
    tmp = folder / u8path(temp_name(rd()));
    f = _wfopen(tmp.c_str(), L"wxb");
    if (!f && errno != EEXIST) throw os_error(errno, folder);
  }
  if (!f) throw os_error(EEXIST, folder);
  int err = 0;
  if (std::fwrite(data.data(), 1, data.size(), f) != data.size()) err = errno ? errno : EIO;
  if (std::fflush(f) != 0 && !err) err = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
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
          throw std::system_error(std::make_error_code(std::errc::operation_not_supported), path_string(folder));
      }
    }
    throw os_error(EEXIST, target);
  } catch (...) {
    fs::remove(tmp, ignored);
    throw;
  }
#else
  int fd = -1;
  unsigned number = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    number = rd();
    tmp = folder / u8path(temp_name(number));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throw os_error(errno, folder);
  }
  if (fd < 0) throw os_error(EEXIST, folder);
  SaveGuard guard(tmp.string(), SaveGuard::Kind::temporary);
  // Held until the file is gone, on a descriptor of its own: the clean-up of another save
  // tells a running one by it.
  const int lock_fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (lock_fd >= 0) ::flock(lock_fd, LOCK_EX | LOCK_NB);
  struct LockCloser {
    int fd;
    ~LockCloser() {
      if (fd >= 0) ::close(fd);
    }
  } lock_closer{lock_fd};
  int err = 0;
  try {
    write_all_and_sync(fd, data, target);
  } catch (const std::system_error& e) {
    err = e.code().value();
  }
  // Some file systems report a full disk only when the file is closed.
  if (::close(fd) != 0 && !err) err = errno ? errno : EIO;
  std::error_code ignored;
  if (err) {
    fs::remove(tmp, ignored);
    throw os_error(err, target);
  }
  if (_save_system_calls().before_publish) _save_system_calls().before_publish(path_string(tmp));
  std::optional<SaveGuard> tagged_guard;
  try {
    bool reserve = false;
    for (int attempt = 0; attempt < 10000; ++attempt) {
      const std::string candidate = next_name();
      const Publish published = reserve ? move_into_reserved_name(tmp, number, u8path(candidate), tagged_guard)
                                        : move_no_replace(tmp, u8path(candidate));
      if (published == Publish::done) return candidate;
      if (published == Publish::unsupported) {
        reserve = true;
        --attempt;
      }
      // Otherwise taken meanwhile by another program: look again.
    }
    throw os_error(EEXIST, target);
  } catch (...) {
    fs::remove(tmp, ignored);
    throw;
  }
#endif
}

}  // namespace pactline::file_utils
