#include "app/services/output_service.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "app/utils/file_utils.h"

namespace pactline::services {

namespace fs = std::filesystem;
using file_utils::path_string;
using file_utils::u8path;

namespace {

// Splits a file name at its last dot; a name whose only dot is its first character has no extension.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  // A leading run of dots (".hidden") is part of the stem.
  const auto first_non_dot = name.find_first_not_of('.');
  if (first_non_dot == std::string::npos || dot < first_non_dot) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves `tmp` to `target` unless `target` exists; false when it does.
bool move_no_replace(const fs::path& tmp, const fs::path& target) {
#ifdef _WIN32
  if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
  throw std::system_error(static_cast<int>(err), std::system_category(), path_string(target));
#else
  if (::link(tmp.c_str(), target.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // File systems without hard links: create the target exclusively and copy.
  const int saved = errno;
  if (saved != EPERM && saved != ENOTSUP && saved != EOPNOTSUPP && saved != EXDEV && saved != EMLINK) {
    throw std::system_error(saved, std::generic_category(), path_string(target));
  }
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw std::system_error(errno, std::generic_category(), path_string(target));
  }
  const std::string data = file_utils::read_file(tmp);
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(target.c_str());
      throw std::system_error(err, std::generic_category(), path_string(target));
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  ::unlink(tmp.c_str());
  return true;
#endif
}

}  // namespace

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

std::string build_output_path(const std::string& src_path, const std::string& output_dir,
                              const std::string& suffix) {
  const fs::path src = u8path(src_path);
  auto [stem, ext] = split_extension(path_string(src.filename()));
  if (ext.empty()) ext = ".docx";
  const fs::path folder = output_dir.empty() ? src.parent_path() : u8path(output_dir);
  if (!folder.empty()) fs::create_directories(folder);
  const fs::path target = folder / u8path(file_utils::sanitize_filename(stem) + suffix + ext);
  return _ensure_unique(path_string(target));
}

std::string write_new_file(const std::string& wanted, std::string_view data) {
  const fs::path target = u8path(wanted);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::random_device rd;
  fs::path tmp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 100 && !f; ++attempt) {
    tmp = folder / u8path(".pactline-" + std::to_string(rd()) + ".tmp");
#ifdef _WIN32
    f = _wfopen(tmp.c_str(), L"wxb");
#else
    f = std::fopen(tmp.c_str(), "wxbe");
#endif
    if (!f && errno != EEXIST) throw std::system_error(errno, std::generic_category(), path_string(folder));
  }
  if (!f) throw std::system_error(EEXIST, std::generic_category(), path_string(folder));
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  std::error_code ignored;
  if (!ok || !closed) {
    fs::remove(tmp, ignored);
    throw std::system_error(err ? err : EIO, std::generic_category(), path_string(target));
  }
  try {
    // Each refusal means another program took the name meanwhile: look again.
    for (int attempt = 0; attempt < 10000; ++attempt) {
      const std::string candidate = _ensure_unique(wanted);
      if (move_no_replace(tmp, u8path(candidate))) return candidate;
    }
    throw std::system_error(EEXIST, std::generic_category(), path_string(target));
  } catch (...) {
    fs::remove(tmp, ignored);
    throw;
  }
}

}  // namespace pactline::services
