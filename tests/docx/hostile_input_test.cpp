// Crafted packages and parts: each is refused with a clear message or read and
// saved faithfully, never half-read.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <tuple>

#include "app/docx/docx_error.h"
#include "app/docx/document.h"
#include "app/docx/package.h"
#include "tests/docx/hostile_zip.h"
#include "tests/support/docx_builder.h"

namespace pactline::docx {
namespace {

using testing::RawEntry;

const std::string RELS =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";

std::string body_xml(std::string_view body) { return testing::document_xml(body); }

// The text returned for a package that opens contains none of the expected fragments, so wrongly
// accepted input fails its row. An exception of another type is not caught here and fails the
// test.
std::string message_of(const std::string& bytes) {
  try {
    WordDocument::from_bytes(bytes);
  } catch (const DocxError& e) {
    return e.what();
  }
  return "(opened)";
}

// A zip whose entries libzip encrypts with a password.
std::string password_zip() {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
  // zip_open_from_source takes over the source and zip_close releases it. The extra reference
  // keeps the buffer alive so the finished archive can be read back.
  zip_source_keep(sink);
  const std::string xml = body_xml("<w:p/>");
  // The final 0 leaves the buffer with the caller. libzip reads it when the archive is closed, so
  // xml must live until then.
  zip_source_t* s = zip_source_buffer(z, xml.data(), xml.size(), 0);
  const zip_int64_t i = zip_file_add(z, "word/document.xml", s, 0);
  zip_file_set_encryption(z, static_cast<zip_uint64_t>(i), ZIP_EM_TRAD_PKWARE, "secret");
  // The archive is written into the sink here; before this call there is nothing to read from it.
  zip_close(z);
  zip_source_open(sink);
  zip_stat_t st;
  zip_source_stat(sink, &st);
  std::string out(st.size, '\0');
  zip_source_read(sink, out.data(), out.size());
  zip_source_close(sink);
  zip_source_free(sink);
  zip_error_fini(&error);
  return out;
}

// `bytes` with the stored CRC-32 of the entry `name` changed, in its local header and in the
// directory: the data no longer checks out.
std::string with_wrong_crc(std::string bytes, const std::string& name) {
  // Each tuple gives a record's signature and the offsets of its CRC and name: 14 and 30 in a
  // local header, 16 and 46 in a directory entry. Changing both in the same way keeps the two
  // copies equal, so the mismatch is with the data alone.
  for (const auto& [signature, crc_at, name_at] : {std::tuple<std::string, std::size_t, std::size_t>{"PK\x03\x04", 14, 30},
                                                   {"PK\x01\x02", 16, 46}}) {
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
      // XOR with a non-zero value is certain to change the byte. The comparison covers just the
      // length of `name`, so a longer entry name that starts with it would match too.
      if (bytes.compare(at + name_at, name.size(), name) == 0) bytes[at + crc_at] ^= 0x5A;
    }
  }
  return bytes;
}

TEST(HostileInput, refused_with_the_reason) {
  std::string truncated = testing::docx_from_body("<w:p><w:r><w:t>本文</w:t></w:r></w:p>");
  // The closing record of a zip without a comment is 22 bytes long, so a cut of 30 also reaches
  // into the directory entry before it.
  truncated.resize(truncated.size() - 30);  // the end of the directory is gone
  const std::string blob(4096, 'z');
  struct Row {
    const char* name;
    std::string bytes;
    std::string expected;  // a part of the message
  };
  // The Shift_JIS row swaps the XML declaration by cutting at the root element; the position found
  // in an empty body fits because the text before the root does not depend on the body. In the
  // undeclared row, 0x8C cannot start a UTF-8 character. In the shared-blob row, b.bin has no data
  // of its own and names entry 1, a.bin, counted from 0.
  const Row rows[] = {
      {"NUL reference in text", testing::make_zip({{"word/document.xml",
                                                     body_xml("<w:p><w:r><w:t>前&#0;後</w:t></w:r></w:p>")}}),
       "NUL"},
      {"hex NUL reference", testing::make_zip({{"word/document.xml",
                                                 body_xml("<w:p><w:r><w:t>前&#x000;後</w:t></w:r></w:p>")}}),
       "NUL"},
      {"Shift_JIS part", testing::make_zip({{"word/document.xml",
                                              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" +
                                                  body_xml("<w:p/>").substr(body_xml("").find("<w:document"))}}),
       "Shift_JIS"},
      {"undeclared non-UTF-8 bytes", testing::make_zip({{"word/document.xml",
                                                          body_xml("<w:p><w:r><w:t>\x8C\x5F\x96\xF1</w:t></w:r></w:p>")}}),
       "UTF-8"},
      {"duplicate entry names",
       testing::raw_zip({{"word/document.xml", body_xml("<w:p/>")}, {"word/document.xml", body_xml("<w:p/>")}}),
       "重複"},
      {"entries sharing one blob",
       testing::raw_zip({{"word/document.xml", body_xml("<w:p/>")},
                         {"word/media/a.bin", blob},
                         {"word/media/b.bin", "", false, 1}}),
       "共有"},
      {"truncated file", truncated, "壊れて"},
      {"a quarter million and one paragraphs", testing::docx_from_body([] {
         std::string body;
         // One paragraph above 250,000. At six bytes each they come to about 1.5 MB of XML.
         for (int i = 0; i < 250001; ++i) body += "<w:p/>";
         return body;
       }()),
       "段落が多すぎる"},
      {"zip-level password", password_zip(), "暗号化"},
      {"deflated part whose checksum is wrong",
       with_wrong_crc(testing::docx_from_body("<w:p><w:r><w:t>本文</w:t></w:r></w:p>"), "word/document.xml"),
       "壊れて"},
      // Methods other tools offer: named as unsupported, not as damage.
      {"main part in LZMA", testing::raw_zip({{"word/document.xml", body_xml("<w:p/>"), false, -1, ZIP_CM_LZMA}}),
       "圧縮方式（LZMA）には対応していない"},
      {"main part in Deflate64",
       testing::raw_zip({{"word/document.xml", body_xml("<w:p/>"), false, -1, ZIP_CM_DEFLATE64}}),
       "圧縮方式（Deflate64）には対応していない"},
  };
  // Matching a fragment ties each row to its reason for refusal without fixing the full wording.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(message_of(row.bytes).find(row.expected), std::string::npos) << message_of(row.bytes);
  }
}

TEST(HostileInput, utf16_part_reads_like_utf8) {
  const std::string utf8 = body_xml("<w:p><w:r><w:t>第1条 契約</w:t></w:r></w:p>");
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + utf8.substr(utf8.find("<w:document"));
  // UTF-16LE with a byte-order mark (all characters here are in the BMP).
  std::u32string wide;
  for (std::size_t pos = 0; pos < xml.size();) {
    // The lead byte tells how many bytes the character takes and how many of its bits are payload;
    // each following byte adds six more. 第 is E7 AC AC: 7, then 0x1EC, then 0x7B2C.
    const auto c = static_cast<unsigned char>(xml[pos]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(xml[pos + k]) & 0x3F);
    wide += cp;
    pos += static_cast<std::size_t>(len);
  }
  std::string utf16 = "\xFF\xFE";
  for (char32_t cp : wide) {
    // Low byte first, so 0x7B2C goes out as 2C 7B. A character above U+FFFF would need a surrogate
    // pair, which this loop does not build.
    utf16 += static_cast<char>(cp & 0xFF);
    utf16 += static_cast<char>(cp >> 8);
  }
  // The document part is the second entry, which is why the saved packages are read at index 1
  // below.
  auto doc = WordDocument::from_bytes(testing::make_zip({{"_rels/.rels", RELS}, {"word/document.xml", utf16}}));
  EXPECT_EQ(doc.paragraph(0).text(), "第1条 契約");
  // Unchanged, the part goes out as it came; changed, it is written as UTF-8 and says so.
  EXPECT_EQ(testing::unzip(doc.to_bytes())[1].second, utf16);
  doc.paragraph(0).runs()[0].set_bold(true);
  const std::string saved = testing::unzip(doc.to_bytes())[1].second;
  // rfind with position 0 can match nowhere but at the start, so the declaration has to open the
  // part.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved.substr(0, 60);
  EXPECT_EQ(WordDocument::from_bytes(doc.to_bytes()).paragraph(0).text(), "第1条 契約");
}

TEST(HostileInput, raw_entry_names_and_the_archive_comment_survive_a_changed_save) {
  const std::string sjis_name = "word/media/\x8C\x5F\x96\xF1.bin";  // 契約 in Shift_JIS, no UTF-8 flag
  const std::string utf8_name = "word/media/契約.bin";
  const std::string comment = "\x83\x52\x83\x81\x83\x93\x83\x67";  // a Shift_JIS comment
  // The fourth entry sets the UTF-8 name flag and the third does not, so one archive carries names
  // in two encodings.
  const std::string bytes = testing::raw_zip({{"_rels/.rels", RELS},
                                              {"word/document.xml", body_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")},
                                              {sjis_name, "one"},
                                              {utf8_name, "two", true}},
                                             comment);
  auto doc = WordDocument::from_bytes(bytes);
  // An actual change is needed, so that the save has to write a new document part while carrying
  // the other entries over.
  doc.paragraph(0).runs()[0].set_bold(true);
  Package saved(doc.to_bytes());
  ASSERT_EQ(saved.entries().size(), 4u);
  // Names are compared as raw bytes and by position: a save that converted the Shift_JIS name or
  // reordered the entries would fail here.
  EXPECT_EQ(saved.entries()[2].name, sjis_name);
  EXPECT_EQ(saved.entries()[3].name, utf8_name);
  EXPECT_EQ(saved.read(sjis_name), "one");
  const std::string out = doc.to_bytes();
  // The archive comment is the last field of a zip, so its bytes must be the last bytes of the
  // output.
  EXPECT_EQ(out.substr(out.size() - comment.size()), comment);
}

TEST(HostileInput, source_size_is_checked_before_reading) {
  testing::TempDir dir;
  const std::string path = dir.write("big.docx", "");
  // One byte above the limit. The file is no zip at all, so getting the message about size instead
  // of one about damage shows that the size is checked first.
  std::filesystem::resize_file(std::filesystem::path(path), MAX_SOURCE_BYTES + 1);  // sparse: no disk spent
  try {
    WordDocument::open(path);
    ADD_FAILURE() << "opened";
  } catch (const DocxError& e) {
    EXPECT_NE(std::string(e.what()).find("大きすぎる"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace pactline::docx
