#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// Small file helpers shared by the pipeline and the window.
namespace pactline::file_utils {

// UTF-8 text <-> filesystem path, so that Japanese names work on every platform.
std::filesystem::path u8path(std::string_view utf8);
std::string path_string(const std::filesystem::path& path);

// True for an existing regular file whose name ends in ".docx" in any letter case.
bool is_docx(const std::string& path);
// Replaces \ / : * ? " < > | by "_", trims white space, and never returns "".
std::string sanitize_filename(std::string_view name);
// "1.5 KB": one decimal, steps of 1024, B KB MB GB TB.
std::string human_readable_size(std::uint64_t num_bytes);
// Hands an existing regular file to the desktop's default application.
bool open_with_default_app(const std::string& path);

// Whole file into memory; throws std::system_error on failure. Only regular files
// are read (a FIFO or a device would block or never end): anything else fails with
// EINVAL, and a file larger than `max_bytes` fails with EFBIG before a byte is read.
std::string read_file(const std::filesystem::path& path, std::uint64_t max_bytes = UINT64_MAX);

// SHA-256 of `data` as 64 lower-case hex digits.
std::string sha256_hex(std::string_view data);

// A short Japanese description of a file-system error, for messages shown to the user.
std::string describe_error(const std::error_code& code);

}  // namespace pactline::file_utils
