#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Tiny .docx packages built in memory from XML snippets, and a temporary folder.
namespace pactline::testing {

inline constexpr const char* W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Zips entries in the given order (deflated).
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);
// word/document.xml with `body` inside w:body (namespaces w, r, wp, a, m, mc declared).
std::string document_xml(std::string_view body);
// A minimal package: [Content_Types].xml, _rels/.rels, word/document.xml.
std::string docx_from_body(std::string_view body);
// The same with word/styles.xml holding `styles` inside w:styles, linked from the main part.
std::string docx_with_styles(std::string_view body, std::string_view styles);
// Reads every entry of a zip: name -> inflated content, in order.
std::vector<std::pair<std::string, std::string>> unzip(const std::string& bytes);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to `name` inside the folder; returns the UTF-8 path.
  std::string write(const std::string& name, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

std::string read_bytes(const std::string& path);
// The shared corpus folder of real-world documents, or "" when it is not there.
std::string corpus_dir();

}  // namespace pactline::testing
