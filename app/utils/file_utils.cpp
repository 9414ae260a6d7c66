#include "app/utils/file_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "app/utils/logger.h"
#include "app/utils/text.h"

namespace pactline::file_utils {

namespace fs = std::filesystem;

fs::path u8path(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_string(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool is_docx(const std::string& path) {
  if (path.empty()) return false;
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 5);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != ".docx") return false;
  std::error_code ec;
  return fs::is_regular_file(u8path(path), ec);
}

std::string sanitize_filename(std::string_view name) {
  std::string replaced(name);
  for (char& c : replaced) {
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        c = '_';
        break;
      default:
        break;
    }
  }
  const std::string_view trimmed = text::trim(replaced);
  return trimmed.empty() ? std::string("untitled") : std::string(trimmed);
}

std::string human_readable_size(std::uint64_t num_bytes) {
  double value = static_cast<double>(num_bytes);
  char buffer[64];
  for (const char* unit : {"B", "KB", "MB", "GB"}) {
    if (value < 1024.0) {
      std::snprintf(buffer, sizeof buffer, "%.1f %s", value, unit);
      return buffer;
    }
    value /= 1024.0;
  }
  std::snprintf(buffer, sizeof buffer, "%.1f TB", value);
  return buffer;
}

#ifndef _WIN32
namespace {

// Full path of an executable found on PATH, or "" when there is none.
std::string find_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view rest(path);
  while (true) {
    const auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace
#endif

bool open_with_default_app(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(u8path(path), ec)) return false;
  try {
#ifdef _WIN32
    const std::wstring wide = u8path(path).wstring();
    const auto rc = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (rc <= 32) throw std::system_error(static_cast<int>(rc), std::system_category(), "ShellExecuteW");
    return true;
#else
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    const std::string program = find_on_path(opener);
    if (program.empty()) {
      throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                              std::string(opener) + " が見つかりません");
    }
    // The path goes as one argument, never through a shell.
    std::string arg0 = program;
    std::string arg1 = path;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "posix_spawn");
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();  // reap without blocking the caller
    return true;
#endif
  } catch (const std::exception& e) {
    logging::log_error_with_details("ファイル自動オープン失敗: " + path, e);
    return false;
  }
}

std::string read_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    throw std::system_error(EISDIR, std::generic_category(), path_string(path));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path_string(path));
  std::string data;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) throw std::system_error(EIO, std::generic_category(), path_string(path));
  data.resize(static_cast<std::size_t>(size));
  in.seekg(0, std::ios::beg);
  in.read(data.data(), size);
  if (!in && !in.eof()) throw std::system_error(EIO, std::generic_category(), path_string(path));
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

}  // namespace pactline::file_utils
