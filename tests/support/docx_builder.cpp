/*
 * Builds .docx packages in memory with libzip and reads them back, and manages the temporary
 * folders and files that tests work on. A body snippet is wrapped by document_xml, joined by
 * docx_from_body with the two parts that make it a package, and zipped by make_zip.
 * docx_with_styles unzips such a package, appends its parts and zips it again. Snippets are
 * inserted as they stand, so callers must pass well-formed XML that uses the declared prefixes.
 */
#include "tests/support/docx_builder.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include <zip.h>

#include "app/utils/file_utils.h"

namespace pactline::testing {

namespace fs = std::filesystem;

// Writes the archive into a growable memory source, then reads that source back into a string.
// libzip reports errors by return value, and these are turned into exceptions.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* out = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!out) throw std::runtime_error("zip");
  // The archive owns the sink and releases it on closing. This extra reference keeps the sink
  // readable afterwards and is given back by zip_source_free below.
  zip_source_keep(sink);
  for (const auto& [name, content] : entries) {
    // The final 0 means libzip neither copies nor frees the content. It is read only when the
    // archive closes, so entries must stay alive and unchanged until then.
    zip_source_t* s = zip_source_buffer(out, content.data(), content.size(), 0);
    if (zip_file_add(out, name.c_str(), s, 0) < 0) throw std::runtime_error("zip add");
  }
  if (zip_close(out) != 0) throw std::runtime_error("zip close");
  zip_stat_t st;
  zip_stat_init(&st);
  // The size is known only after the close, which is what writes the archive into the sink.
  zip_source_stat(sink, &st);
  std::string bytes(st.size, '\0');
  zip_source_open(sink);
  zip_source_read(sink, bytes.data(), bytes.size());
  zip_source_close(sink);
  zip_source_free(sink);
  return bytes;
}

std::string document_xml(std::string_view body) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
      " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"><w:body>";
  xml += body;
  xml += "</w:body></w:document>";
  return xml;
}

// A reader finds the main part by following the relationship in _rels/.rels, so its Target, the
// Override's PartName and the entry name must all agree on word/document.xml.
std::string docx_from_body(std::string_view body) {
  const std::string content_types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "</Types>";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"word/document.xml\"/></Relationships>";
  return make_zip({{"[Content_Types].xml", content_types},
                   {"_rels/.rels", rels},
                   {"word/document.xml", document_xml(body)}});
}

std::string docx_with_styles(std::string_view body, std::string_view styles) {
  auto entries = unzip(docx_from_body(body));
  // The Target is relative to the folder of the main part, so styles.xml here means the
  // word/styles.xml added next.
  entries.emplace_back("word/_rels/document.xml.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                       "Target=\"styles.xml\"/></Relationships>");
  entries.emplace_back("word/styles.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                           std::string(styles) + "</w:styles>");
  return make_zip(entries);
}

std::vector<std::pair<std::string, std::string>> unzip(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The archive reads straight from bytes without a copy, which is fine because it is discarded
  // before this function returns.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!za) {
    // A failed open does not take over the source, so it is freed here; after a successful one,
    // zip_discard releases it.
    zip_source_free(src);
    throw std::runtime_error("not a zip");
  }
  std::vector<std::pair<std::string, std::string>> out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    std::string content(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (f) {
      const zip_int64_t got = zip_fread(f, content.data(), content.size());
      // Trims the content to what was really read; a failed read, reported as -1, gives an empty
      // string.
      content.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
      zip_fclose(f);
    }
    // st.name points into the archive, so the name is copied before the discard.
    out.emplace_back(st.name, std::move(content));
  }
  // Discarding closes without writing, as nothing was changed.
  zip_discard(za);
  return out;
}

TempDir::TempDir() {
  std::random_device rd;
  // Two random numbers in the name keep tests running at the same time out of each other's
  // folders.
  path_ = fs::temp_directory_path() / ("pactline-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form does not throw on a failed removal; an exception leaving a destructor
  // would end the whole test run.
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, std::string_view content) const {
  const fs::path p = path_ / file_utils::u8path(name);
  fs::create_directories(p.parent_path());
  // Binary mode keeps line-end translation from damaging zip bytes. An existing file is replaced,
  // which lets a test change a source it has already opened.
  std::ofstream out(p, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return file_utils::path_string(p);
}

std::string read_bytes(const std::string& path) { return file_utils::read_file(file_utils::u8path(path)); }

std::string corpus_dir() {
  // The first folder that exists wins. The error_code makes an unreadable candidate count as
  // absent instead of throwing.
  for (const char* candidate : {PACTLINE_SOURCE_DIR "/../shared/corpus", PACTLINE_SOURCE_DIR "/shared/corpus"}) {
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return fs::canonical(candidate, ec).string();
  }
  return {};
}

}  // namespace pactline::testing
