// The yardstick for the whole `format` command: the least any program must do to
// rewrite a .docx. Reads IN.docx into memory, opens the zip from that buffer, parses
// word/document.xml, serializes it again, and writes OUT.docx with every other entry
// copied as it was and the main part deflated at level 6. No analysis, no change.
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <pugixml.hpp>

namespace {

// Used twice: to look up the part to parse, and in the copy loop to pick the entry that gets the
// new text.
constexpr const char* MAIN_PART = "word/document.xml";

// pugixml hands over the serialized text in chunks; appending them in call order rebuilds the
// whole part.
struct StringWriter final : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

int fail(const char* what) {
  std::fprintf(stderr, "reference_roundtrip: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: reference_roundtrip IN.docx OUT.docx");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail("cannot read the input");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the buffer here, so `bytes` has to outlive `archive`.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) return fail("not a zip");

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive, MAIN_PART, 0, &st) != 0) return fail("no main part");
  std::string xml(static_cast<std::size_t>(st.size), '\0');
  zip_file_t* file = zip_fopen_index(archive, st.index, 0);
  if (!file || zip_fread(file, xml.data(), xml.size()) != static_cast<zip_int64_t>(xml.size())) {
    return fail("cannot inflate the main part");
  }
  zip_fclose(file);

  pugi::xml_document doc;
  // parse_default drops text nodes made of whitespace alone; parse_ws_pcdata keeps them, so a run
  // holding a single space survives.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
  // Parsing in place makes the tree point into `xml`, which must stay alive and unchanged until
  // the save.
  if (!doc.load_buffer_inplace(xml.data(), xml.size(), options, pugi::encoding_utf8)) return fail("bad XML");
  StringWriter writer;
  writer.out.reserve(xml.size() + xml.size() / 8);
  // A declaration in the source was parsed as a node and is written with the tree; the flag stops
  // pugixml from adding one where there was none.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);

  int open_error = 0;
  // With ZIP_EXCL an existing OUT.docx is an error and is not overwritten.
  zip_t* out = zip_open(argv[2], ZIP_CREATE | ZIP_EXCL, &open_error);
  if (!out) return fail("cannot create the output");
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const bool main = name && std::string(name) == MAIN_PART;
    // Other entries are passed on still compressed, which spares inflating and deflating them
    // again.
    zip_source_t* entry = main ? zip_source_buffer(out, writer.out.data(), writer.out.size(), 0)
                               : zip_source_zip(out, archive, index, ZIP_FL_COMPRESSED, 0, -1);
    const zip_int64_t added = entry ? zip_file_add(out, name, entry, ZIP_FL_ENC_UTF_8) : -1;
    if (added < 0) return fail("cannot add an entry");
    if (main && zip_set_file_compression(out, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 6) != 0) {
      return fail("cannot set the compression");
    }
  }
  // Closing does the writing and reads from `writer.out` and `archive`, so both must live until it
  // returns.
  if (zip_close(out) != 0) return fail("cannot write the output");
  zip_close(archive);
  return 0;
}
