/*
 * Converts paths, cleans names, formats sizes, opens documents, reads whole files, hashes bytes
 * and words errors for the user. Paths travel as UTF-8 strings and become fs::path through
 * u8path() just before the file system is asked. read_file() reports failure by throwing
 * std::system_error with an errno value, which describe_error() can turn into a sentence, while
 * open_with_default_app() logs its failure and returns false.
 */
#include "app/utils/file_utils.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "app/utils/logger.h"
#include "app/utils/text.h"

namespace pactline::file_utils {

namespace fs = std::filesystem;

fs::path u8path(std::string_view utf8) {
  // The char8_t string makes fs::path read the bytes as UTF-8. Plain char would be taken in the
  // active code page on Windows.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_string(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool is_docx(const std::string& path) {
  if (path.empty()) return false;
  // Keeps size() - 5 below from wrapping around on short names.
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 5);
  // The cast is needed because UTF-8 bytes above 0x7F are negative where char is signed, and
  // tolower() is undefined for such values.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != ".docx") return false;
  std::error_code ec;
  // With the error_code overload a missing or unreadable path gives false instead of an exception.
  return fs::is_regular_file(u8path(path), ec);
}

std::string sanitize_filename(std::string_view name) {
  std::string replaced(name);
  for (char& c : replaced) {
    // Working byte by byte is enough: no byte of a multi-byte UTF-8 character equals one of these
    // ASCII signs. "a/b:c" becomes "a_b_c".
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
  // 1536 is not below 1024, so it is divided once and printed as "1.5 KB". Whatever is still 1024
  // or more after GB is given in TB, with no larger unit.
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
    // An empty entry in PATH means the current directory.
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
    // ShellExecuteW reports success by a value above 32; lower values are error codes.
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
    // posix_spawn returns the error number itself and need not set errno. Zero means the opener
    // was started, not that it managed to open the document. Passing environ lets it inherit this
    // process's environment.
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "posix_spawn");
    // Without a wait the ended child would stay behind as a zombie. The pid is captured by value
    // because the thread outlives this call.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();  // reap without blocking the caller
    return true;
#endif
  } catch (const std::exception& e) {
    logging::log_error_with_details("ファイル自動オープン失敗: " + path, e);
    return false;
  }
}

std::string read_file(const fs::path& path, std::uint64_t max_bytes) {
  const auto fail = [&](int err) { return std::system_error(err, std::generic_category(), path_string(path)); };
#ifdef _WIN32
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec) throw std::system_error(ec.value() == 0 ? ENOENT : ec.value(), std::generic_category(), path_string(path));
  if (!fs::is_regular_file(status)) throw fail(fs::is_directory(status) ? EISDIR : EINVAL);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fail(errno ? errno : ENOENT);
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) throw fail(EIO);
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(size) > max_bytes) throw fail(EFBIG);
  std::string data(static_cast<std::size_t>(size), '\0');
  in.seekg(0, std::ios::beg);
  in.read(data.data(), size);
  if (!in && !in.eof()) throw fail(EIO);
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
#else
  // Non-blocking open: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  // Closes the descriptor on every way out below, the throws included.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor, not the path, so type and size belong to the very file that is read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) throw fail(errno);
  if (S_ISDIR(st.st_mode)) throw fail(EISDIR);
  if (!S_ISREG(st.st_mode)) throw fail(EINVAL);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_bytes) throw fail(EFBIG);
  std::string data(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  // read() may deliver less than asked, so the loop goes on until the measured size is reached.
  // Bytes added to the file after fstat() are not read.
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      // A signal interrupted the call before any data came; try again.
      if (errno == EINTR) continue;
      throw fail(errno);
    }
    if (n == 0) break;  // shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
#endif
}

namespace {

constexpr std::uint32_t SHA256_K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since 0 would shift by 32 bits, which is undefined. The calls here
// use 2 to 25.
inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into the running state h. The words are put together byte by byte,
// highest first, so neither the alignment of p nor the machine's byte order matters.
void sha256_block(std::uint32_t h[8], const unsigned char* p) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) |
           (std::uint32_t{p[4 * i + 2]} << 8) | std::uint32_t{p[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + SHA256_K[i] + w[i];
    const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The order matters: each variable is read by its neighbour before it is overwritten, so e
    // takes the old d and a comes last. t1 and t2 were computed from the old values.
    k = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

// Hashes the whole blocks in place, then a padded copy of what is left. Empty input has no whole
// block and goes through the tail alone.
std::string sha256_hex(std::string_view data) {
  std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t full = data.size() / 64;
  for (std::size_t i = 0; i < full; ++i) sha256_block(h, bytes + 64 * i);
  unsigned char tail[128] = {};
  const std::size_t rest = data.size() % 64;
  std::copy(bytes + 64 * full, bytes + data.size(), tail);
  tail[rest] = 0x80;
  // The 0x80 mark and the eight length bytes need nine places after the rest. With 55 bytes left
  // they just fill one block (55 + 9 = 64); with 56 a second block is needed.
  const std::size_t tail_len = rest < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Stores the length in bits with the highest byte first, in the last eight bytes. The zeros
  // between mark and length come from the array's initialisation.
  for (int i = 0; i < 8; ++i) tail[tail_len - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t off = 0; off < tail_len; off += 64) sha256_block(h, tail + off);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::uint32_t v : h) {
    // Takes the highest four bits first and keeps leading zeros, so each word gives exactly eight
    // digits.
    for (int shift = 28; shift >= 0; shift -= 4) out += HEX[(v >> shift) & 0xF];
  }
  return out;
}

std::string describe_error(const std::error_code& code) {
  // Codes of any other category skip the table, because their numbers have meanings of their own.
  if (code.category() == std::generic_category() || code.category() == std::system_category()) {
    switch (code.value()) {
      case ENOSPC: return "ディスクの空き容量が足りません";
#ifdef EDQUOT
      case EDQUOT: return "ディスクの使用量の上限に達しています";
#endif
      case EACCES: case EPERM: return "書き込みまたは読み取りの権限がありません";
      case EROFS: return "読み取り専用の場所です";
      case ENOENT: return "ファイルまたはフォルダが見つかりません";
      case ENOTDIR: return "フォルダであるべき場所に同じ名前のファイルがあります";
      case EEXIST: return "同じ名前のファイルが既にあります";
      case EISDIR: return "ファイルではなくフォルダです";
      case EFBIG: return "ファイルが大きすぎます";
      case ENAMETOOLONG: return "名前が長すぎます";
      // The wording fits read_file(), which throws EINVAL for a path that is neither a regular
      // file nor a folder.
      case EINVAL: return "通常のファイルではありません";
      case EIO: return "入出力エラーが発生しました";
      default: break;
    }
  }
  return "ファイル操作でエラーが発生しました";
}

}  // namespace pactline::file_utils
