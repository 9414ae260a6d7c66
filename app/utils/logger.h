#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <spdlog/logger.h>

// The one application logger, "quorvel_pactline". Lines read
// "2026-01-31 09:00:00 [INFO] quorvel_pactline: message".
namespace pactline::logging {

inline constexpr const char* LOGGER_NAME = "quorvel_pactline";
inline constexpr std::size_t LOG_ROTATE_BYTES = 524'288;

// First call attaches the console (standard error) unless `console` is false and,
// when `log_dir` is given and usable, app.log in that folder; later calls change nothing.
// The command line leaves the console out so that a terminal sees only its errors.
spdlog::logger& setup_logger(const std::optional<std::string>& log_dir = std::nullopt, bool console = true);
// The application logger, configured or not.
spdlog::logger& get_logger();

// ERROR line with `message`, followed by lines naming the error's kind and text.
void log_error_with_details(const std::string& message, const std::exception& error);
void log_error_with_details(const std::string& message, const std::exception_ptr& error);

// One formatted line without its line end; shared by every output.
std::string format_line(const spdlog::details::log_msg& msg);

}  // namespace pactline::logging
