/*
 * Builds the path of a formatted copy from the source's name, creating the target folder on the
 * way; the numbered variant starts from the plain one.
 */
#include "app/services/output_service.h"

#include <filesystem>

#include "app/utils/file_utils.h"

namespace pactline::services {

namespace fs = std::filesystem;
using file_utils::path_string;
using file_utils::split_extension;
using file_utils::u8path;

std::string output_base_path(const std::string& src_path, const std::string& output_dir,
                             const std::string& suffix) {
  const fs::path src = u8path(src_path);
  auto [stem, ext] = split_extension(path_string(src.filename()));
  if (ext.empty()) ext = ".docx";
  const fs::path folder = output_dir.empty() ? src.parent_path() : u8path(output_dir);
  // A bare file name with no output_dir has an empty parent, so there is nothing to create and the
  // result stays relative.
  if (!folder.empty()) fs::create_directories(folder);
  // Only the stem is sanitized; suffix and extension are added afterwards unchanged.
  return path_string(folder / u8path(file_utils::sanitize_filename(stem) + suffix + ext));
}

std::string build_output_path(const std::string& src_path, const std::string& output_dir,
                              const std::string& suffix) {
  return _ensure_unique(output_base_path(src_path, output_dir, suffix));
}

}  // namespace pactline::services
