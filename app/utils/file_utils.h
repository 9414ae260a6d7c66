#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// Whole file into memory; throws std::system_error on failure.
std::string read_file(const std::filesystem::path& path);

}  // namespace pactline::file_utils
