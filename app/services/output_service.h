#pragma once

#include <string>
#include <string_view>

#include "app/utils/new_file.h"

// Names of formatted copies, and writing them without ever replacing a file.
namespace pactline::services {

inline constexpr const char* OUTPUT_SUFFIX = "_整形済み";

// A path that does not exist at the time of the call: stem + suffix + extension in
// `output_dir` (or the source's folder when empty), numbered (2), (3)... when taken.
// Creates the folder; a failure to create it propagates.
std::string build_output_path(const std::string& src_path, const std::string& output_dir,
                              const std::string& suffix = OUTPUT_SUFFIX);
// Writing without replacing lives with the other file helpers; these names stay valid here.
using file_utils::_ensure_unique;
using file_utils::_write_new_file_named;
using file_utils::write_new_file;

// The unnumbered name of the copy: folder / sanitized stem + suffix + extension.
// Creates the folder; a failure to create it propagates.
std::string output_base_path(const std::string& src_path, const std::string& output_dir,
                             const std::string& suffix = OUTPUT_SUFFIX);

}  // namespace pactline::services
