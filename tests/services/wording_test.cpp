// Reading a part's wording straight from its bytes gives what the parsed tree gives, or
// declines and leaves the part to the parser.
#include "app/docx/wording.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "app/docx/docx_error.h"
#include "app/docx/document.h"
#include "app/services/change_report.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"
#include "tests/support/mixed_texts.h"

namespace pactline::services {
namespace {

using docx::append_wording;
using docx::scan_wording;

// The wording of the parsed tree, as the check reads a part it cannot scan; absent when
// the parser refuses the bytes.
std::optional<Wording> tree_wording(std::string xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                               pugi::encoding_auto)) {
    return std::nullopt;
  }
  Wording out;
  append_wording(doc, out);
  return out;
}

// Scans `xml` after some wording already read; whether the scan took it.
bool scanned_alike(const std::string& xml) {
  Wording scanned;
  scanned.text = "前";
  scanned.chars = 1;
  const bool took = scan_wording(xml, scanned);
  if (!took) {
    EXPECT_EQ(scanned.text, "前") << "a declined scan leaves the wording as it was";
    EXPECT_EQ(scanned.chars, 1u);
    return false;
  }
  const auto tree = tree_wording(xml);
  EXPECT_TRUE(tree) << "scanned what the parser refuses";
  if (tree) {
    EXPECT_EQ(scanned.text, "前" + tree->text);
    EXPECT_EQ(scanned.chars, 1 + tree->chars);
  }
  return true;
}

std::string doc(const std::string& body) { return "<w:document xmlns:w=\"x\"><w:body>" + body + "</w:body></w:document>"; }

// The wording of a text by its definition: every character but white space, a byte that
// starts no character counted as U+FFFD.
Wording wording_by_definition(std::string_view text) {
  Wording out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t cp = text::decode_next(text, at);
    const bool malformed = cp == 0xFFFD && text.substr(start, at - start) != "\uFFFD";
    if (!malformed && text::is_space(cp)) continue;
    out.text += malformed ? std::string("\uFFFD") : std::string(text.substr(start, at - start));
    ++out.chars;
  }
  return out;
}

// Long texts of kanji, kana and ASCII with blanks and odd bytes set anywhere, across the
// sixteen-byte blocks the common characters are read in, by scan and by tree walk alike.
TEST(Wording, keeps_every_character_but_white_space_wherever_it_stands) {
  const std::array<std::string_view, 14> pieces = {
      "契", "約", "ー", "A", "\xEF\xBC\x91",         // kept, read in blocks
      " ", "\u3000", "\u00A0", "\u2003", "\t",       // white space of every width
      "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE3\x80", "\xFF"};  // kept, read one by one; malformed
  testing::MixedTexts texts(pieces, 5, 64, 2024);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = texts.next();
    const Wording expected = wording_by_definition(text);
    Wording scanned;
    ASSERT_TRUE(scan_wording("<w:t>" + text + "</w:t>", scanned)) << round;
    ASSERT_EQ(scanned.text, expected.text) << round;
    ASSERT_EQ(scanned.chars, expected.chars) << round;
  }
}

TEST(Wording, scan_reads_what_the_tree_holds_and_declines_anything_unusual) {
  struct Case {
    const char* name;
    std::string xml;
    bool scanned;
    const char* wording;  // checked when scanned
  };
  const std::string nul("<w:t>a\0b</w:t>", 14);
  const std::vector<Case> cases = {
      {"references", doc("<w:t>A&amp;B&lt;&gt;&quot;&apos;&#x3042;&#12354;&#x1F600;</w:t>"), true,
       "A&B<>\"'ああ\xF0\x9F\x98\x80"},
      // Written by its size, as the parser writes it; then read as three stray bytes.
      {"a reference to a surrogate", doc("<w:t>a&#xD800;b</w:t>"), true,
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"comments, instructions and character data sections inside a text",
       doc("<w:t>前<!-- 注 -->後<![CDATA[<甲>&amp;]]><?pi x?>尾</w:t>"), true, "前後<甲>&amp;尾"},
      {"only a text element's own character data", doc("<w:t>a<w:t>b</w:t><x:y>c</x:y><e/>d</w:t>e<w:t/>f"),
       true, "ad"},
      {"names with and without prefixes", doc("<t>a</t><x:delText>b</x:delText><a:b:t>c</a:b:t><w:tab/>"), true,
       "ab"},
      {"attributes of every quoting", doc("<w:t a=\"x>y\" b='\"' c = \"1\">z</w:t ><w:t\n/>"), true, "z"},
      {"blanks of every kind", doc("<w:t xml:space=\"preserve\"> 甲\xE3\x80\x80乙\r\n\t</w:t>"), true, "甲乙"},
      {"a stray byte", doc("<w:t>\xFF甲\xE3\x81</w:t>"), true, "\xEF\xBF\xBD甲\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a declaration of UTF-8 and a byte-order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n" + doc("<w:t>甲</w:t>"), true,
       "甲"},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + doc("<w:t>\xE9</w:t>"), false, ""},
      {"sixteen-bit text", std::string("\xFF\xFE<\0w\0:\0t\0>\0", 12), false, ""},
      {"a document type", "<!DOCTYPE d [<!ENTITY e \"x\">]>" + doc("<w:t>&e;</w:t>"), false, ""},
      {"an unknown reference", doc("<w:t>&nbsp;</w:t>"), false, ""},
      {"a bare ampersand", doc("<w:t>a & b</w:t>"), false, ""},
      {"reference to no character", doc("<w:t>&#0;</w:t>"), false, ""},
      {"reference beyond the last character", doc("<w:t>&#x110000;</w:t>"), false, ""},
      {"reference in capital X", doc("<w:t>&#X41;</w:t>"), false, ""},
      {"a null byte", doc(nul), false, ""},
      {"mismatched end tag", doc("<w:t>a</w:x>"), false, ""},
      {"an element left open", "<w:document><w:t>a</w:t>", false, ""},
      {"a '<' in an attribute", doc("<w:t a=\"<\">a</w:t>"), false, ""},
      {"attributes not set apart", doc("<w:t a=\"1\"b=\"2\">a</w:t>"), false, ""},
      {"text outside the root", doc("<w:t>a</w:t>") + "b", false, ""},
      {"a second declaration", doc("<?xml version=\"1.0\"?><w:t>a</w:t>"), false, ""},
      {"no element at all", "<!-- -->", false, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(scanned_alike(row.xml), row.scanned);
    if (row.scanned) {
      Wording scanned;
      ASSERT_TRUE(scan_wording(row.xml, scanned));
      EXPECT_EQ(scanned.text, row.wording);
    }
  }
}

TEST(Wording, scan_agrees_with_the_tree_on_every_part_of_the_corpus_and_takes_the_programs_own_output) {
  const auto files = testing::corpus_files();
  ASSERT_FALSE(files.empty()) << "../shared/corpus is missing or its MANIFEST.tsv lists nothing";
  int parts = 0;
  int taken = 0;
  for (const std::string& rel : files) {
    SCOPED_TRACE(rel);
    std::vector<std::pair<std::string, std::string>> entries;
    try {
      entries = testing::unzip(testing::read_bytes(testing::corpus_dir() + "/" + rel));
    } catch (const std::exception&) {
      continue;  // not a zip: refused before any wording is read
    }
    for (const auto& [name, xml] : entries) {
      if (name.rfind("word/", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
      SCOPED_TRACE(name);
      ++parts;
      taken += scanned_alike(xml) ? 1 : 0;
    }
  }
  // Real documents are mostly of the plain form; the few that are not go to the parser.
  EXPECT_GT(taken, parts * 9 / 10) << taken << " of " << parts;

  // A saved copy, rewritten part and all, is always read without a tree.
  auto document = docx::WordDocument::from_bytes(testing::generated_contract(30));
  document.paragraph(3).runs().front().set_bold(true);
  for (const auto& [name, xml] : testing::unzip(document.to_bytes())) {
    if (name.rfind("word/", 0) != 0 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
    SCOPED_TRACE(name);
    EXPECT_TRUE(scanned_alike(xml));
  }
}

// Read on the open's own walk of the tree, the main part's wording is what a walk of the
// opened tree gives, and the document's wording built on it is the one built without it
// (headers, notes and comments included), on every corpus file that opens.
TEST(Wording, read_at_the_open_is_the_opened_trees) {
  const auto files = testing::corpus_files();
  ASSERT_FALSE(files.empty()) << "../shared/corpus is missing or its MANIFEST.tsv lists nothing";
  int compared = 0;
  for (const std::string& rel : files) {
    SCOPED_TRACE(rel);
    OpenedPartWording at_open;
    std::optional<docx::WordDocument> document;
    try {
      document.emplace(docx::WordDocument::open(testing::corpus_dir() + "/" + rel, &at_open));
    } catch (const std::exception&) {
      continue;  // refused: nothing read counts
    }
    const Wording read = at_open.take();
    Wording walked;
    append_wording(document->body_node().root(), walked);
    EXPECT_EQ(read.text, walked.text);
    EXPECT_EQ(read.chars, walked.chars);
    std::optional<Wording> whole;
    try {
      whole = document_wording(*document);
    } catch (const docx::DocxError&) {
      // Another part cannot be read: no wording either way.
      EXPECT_THROW(document_wording(*document, read), docx::DocxError);
      continue;
    }
    const Wording built = document_wording(*document, read);
    EXPECT_EQ(built.text, whole->text);
    EXPECT_EQ(built.chars, whole->chars);
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace pactline::services
