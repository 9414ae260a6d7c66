/*
 * Keeps one process-wide logger and the outputs it writes to. The logger is created on first use
 * with no sinks, so what is logged before setup_logger attaches standard error or app.log goes
 * nowhere. A record then passes to each attached sink, which builds the text with format_line and
 * writes it under the sink's own mutex. Exceptions take the same path, as ERROR records that carry
 * the demangled type name.
 */
#include "app/utils/logger.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>


namespace pactline::logging {

namespace fs = std::filesystem;

namespace {

const char* level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return "INFO";
    case spdlog::level::warn: return "WARNING";
    case spdlog::level::err: return "ERROR";
    case spdlog::level::critical: return "CRITICAL";
    default: return "NOTSET";
  }
}

class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string line = format_line(msg) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  void flush_() override { std::fflush(stderr); }
};

// app.log with two older generations. Rolls over before a record would make a
// non-empty file reach the threshold.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // A failed open does not throw; the caller must ask ok() before attaching the sink.
  explicit RotatingFileSink(fs::path file) : path_(std::move(file)) { open(); }
  ~RotatingFileSink() override {
    if (file_) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr; }

 protected:
  // base_sink calls this and flush_ with its mutex held, so file_ and size_ need no lock of their
  // own.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!file_) return;
    const std::string line = format_line(msg) + "\n";
    // With the limit at 524,288, a file of 524,200 bytes still takes a line of 87 bytes, but one
    // of 88 rolls it over first. The size_ > 0 test lets an oversized line into an empty file
    // instead of rotating for nothing.
    if (size_ > 0 && size_ + line.size() >= LOG_ROTATE_BYTES) rotate();
    // rotate() leaves file_ null when the new file cannot be opened; from then on records are
    // dropped here.
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    size_ += line.size();
  }
  void flush_() override {
    if (file_) std::fflush(file_);
  }

 private:
  void open() {
#ifdef _WIN32
    file_ = _wfopen(path_.c_str(), L"ab");
#else
    // Without waiting, and regular files only: a FIFO or a device named app.log would block
    // every start, or swallow the log.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    file_ = ::fdopen(fd, "ab");
    if (!file_) ::close(fd);
#endif
    if (!file_) return;
    std::error_code ec;
    // The file is opened for appending, so what earlier runs wrote counts towards the limit.
    const auto size = fs::file_size(path_, ec);
    size_ = ec ? 0 : static_cast<std::size_t>(size);
  }

  // Oldest first: .2 is removed, .1 becomes .2, then app.log becomes .1; another order would
  // overwrite a generation still to be moved. Errors are ignored, since .1 and .2 do not exist at
  // first. If app.log itself cannot be renamed, open() goes on appending to it.
  void rotate() {
    std::fclose(file_);
    file_ = nullptr;
    auto generation = [&](int n) {
      fs::path p = path_;
      p += "." + std::to_string(n);
      return p;
    };
    std::error_code ec;
    fs::remove(generation(2), ec);
    fs::rename(generation(1), generation(2), ec);
    fs::rename(path_, generation(1), ec);
    open();
  }

  fs::path path_;
  std::FILE* file_ = nullptr;
  std::size_t size_ = 0;
};

std::string demangle(const char* name) {
#if defined(__GNUG__)
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && out) ? out : name;
  // __cxa_demangle allocates its result with malloc, so it is freed here once copied; freeing null
  // after a failure is harmless.
  std::free(out);
  return result;
#else
  return name;  // MSVC's names are readable already
#endif
}

}  // namespace

std::string format_line(const spdlog::details::log_msg& msg) {
  const std::time_t t = std::chrono::system_clock::to_time_t(msg.time);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  // The reentrant form, because two sinks hold different mutexes and may format at the same time.
  localtime_r(&t, &tm);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::string line;
  line.reserve(64 + msg.payload.size());
  line += stamp;
  line += " [";
  line += level_name(msg.level);
  line += "] ";
  line.append(msg.logger_name.data(), msg.logger_name.size());
  line += ": ";
  line.append(msg.payload.data(), msg.payload.size());
  return line;
}

spdlog::logger& get_logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = std::make_shared<spdlog::logger>(LOGGER_NAME);
    l->set_level(spdlog::level::info);
    // Info is also the lowest level let through, so every record written is flushed at once.
    l->flush_on(spdlog::level::info);
    return l;
  }();
  return *logger;
}

spdlog::logger& setup_logger(const std::optional<std::string>& log_dir, bool console) {
  static std::once_flag once;
  // The sink list is changed without a lock, so this has to happen before other threads log.
  std::call_once(once, [&] {
    spdlog::logger& logger = get_logger();
    if (console) logger.sinks().push_back(std::make_shared<ConsoleSink>());
    if (log_dir && !log_dir->empty()) {
      // UTF-8 through u8string, as everywhere; the logger sits below the file helpers, which log.
      const fs::path dir(std::u8string(reinterpret_cast<const char8_t*>(log_dir->data()), log_dir->size()));
      std::error_code ec;
      fs::create_directories(dir, ec);
      auto file = std::make_shared<RotatingFileSink>(dir / "app.log");
      if (file->ok()) logger.sinks().push_back(std::move(file));
    }
  });
  return get_logger();
}

void log_error_with_details(const std::string& message, const std::exception& error) {
  auto& logger = get_logger();
  // The message is an argument, not the format string, so braces in it are printed as they stand.
  // typeid on the reference yields the thrown class, not std::exception.
  logger.error("{}\n  {}: {}", message, demangle(typeid(error).name()), error.what());
}

void log_error_with_details(const std::string& message, const std::exception_ptr& error) {
  try {
    // Rethrowing is the only way to see the type behind an exception_ptr; a null one logs the
    // message alone.
    if (error) std::rethrow_exception(error);
    get_logger().error("{}", message);
  } catch (const std::exception& e) {
    log_error_with_details(message, e);
  } catch (...) {
    get_logger().error("{}\n  (unknown error)", message);
  }
}

}  // namespace pactline::logging
