// For every corpus file and fixture: formatting with every candidate switched on
// never writes the source, never changes the wording, never touches another part,
// gives a file that opens again, and never replaces an earlier result.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/core/display_model.h"
#include "app/docx/document.h"
#include "app/services/change_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/formatting/virtual_model.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"
#include "tests/formatting/corpus_inputs.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"

namespace pactline::formatting {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Every non-white-space character of every text node of an XML part, in order.
std::string wording(const std::string& xml) {
  pugi::xml_document doc;
  // Parsing in place writes into the buffer and leaves node values pointing at it, so the caller's
  // string is copied and the copy has to live as long as the nodes are read.
  std::string buffer = xml;
  if (!doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return "?";
  std::string out;
  // A walk in document order without recursion: down to the first child, else on to the next
  // sibling, else up until an ancestor has one. Climbing past the document node gives a null node,
  // which ends the loop.
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      const std::string_view v = n.value();
      for (std::size_t pos = 0; pos < v.size();) {
        const std::size_t start = pos;
        // decode_next moves pos past one character, so start to pos spans all its UTF-8 bytes. 甲
        // is appended as three bytes and never split.
        if (!text::is_space(text::decode_next(v, pos))) out.append(v.substr(start, pos - start));
      }
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent();
    if (n) n = n.next_sibling();
  }
  return out;
}

// Two documents built in memory go in with the corpus. The small one packs the awkward spots
// together: runs of blanks, a sentence carried on in the next paragraph, a link, a footnote
// reference, and two empty paragraphs in a row.
std::vector<testing::NamedDocument> inputs() {
  return testing::with_corpus({
      {"generated.docx", testing::generated_contract(30)},
      {"fixture.docx", testing::docx_from_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">甲は乙に対し、本契約に定める  </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r>"
      "<w:t>業務</w:t></w:r></w:hyperlink></w:p><w:p><w:r><w:t xml:space=\"preserve\">  を委託する   ものとし</w:t>"
      "<w:footnoteReference w:id=\"1\"/></w:r></w:p><w:p/><w:p/><w:p><w:r><w:t>その対価は別途定める。</w:t></w:r></w:p>")},
  });
}

TEST(Invariants, formatting_everything_keeps_the_promises) {
  int formatted = 0;
  for (const auto& [name, bytes] : inputs()) {
    SCOPED_TRACE(name);
    // A new directory for each document keeps the output names predictable: the \"(2)\" expected
    // below depends on \"out\" holding nothing but the first result.
    testing::TempDir dir;
    const std::string src = dir.write("source.docx", bytes);
    const auto found = testing::analyzed(src, true);
    if (!found) continue;  // refused with a message: nothing to format
    const auto& candidates = *found;
    const std::string out_dir = file_utils::path_string(dir.path() / "out");
    const FormattingResult first = FormattingEngine().apply_and_save(src, out_dir, candidates);
    ++formatted;
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(testing::read_bytes(src), bytes);

    const auto before = testing::unzip(bytes);
    // Read before the second save, so that the comparison at the end of the loop can show whether
    // that save touched the first file.
    const std::string first_bytes = testing::read_bytes(first.output_path);
    const auto after = testing::unzip(first_bytes);
    const auto doc = docx::WordDocument::open(first.output_path);
    // Fatal, because the loop below indexes both lists by the size of the first. Entries are
    // compared by position, so their order in the package has to stay the same too.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].first, before[i].first);
      // The main part may differ in its markup and blanks, so its wording is compared. The other
      // parts have to match byte for byte.
      if (before[i].first == doc.main_part_name()) {
        EXPECT_EQ(wording(after[i].second), wording(before[i].second));
      } else {
        EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
      }
    }

    // The preview's right pane shows exactly the texts the saved file holds.
    const auto virtual_model = formatting::apply_candidates_virtually(docx::WordDocument::open(src), candidates);
    std::vector<std::string> shown;
    for (const auto& p : virtual_model) shown.emplace_back(p.text.view());
    std::vector<std::string> saved;
    for (const auto& p : doc.paragraphs()) saved.push_back(p.text());
    EXPECT_EQ(shown, saved);

    // Same source, same folder, same candidates: the second result has to take a numbered name
    // beside the first.
    const FormattingResult second = FormattingEngine().apply_and_save(src, out_dir, candidates);
    EXPECT_EQ(file_utils::path_string(file_utils::u8path(second.output_path).filename()), "source_整形済み(2).docx");
    EXPECT_EQ(testing::read_bytes(first.output_path), first_bytes);
  }
  // Refused documents are skipped above, so without this floor a run that formatted nothing would
  // pass.
  EXPECT_GE(formatted, 2);
}

// What formatting must keep besides the wording: the non-white-space characters
// and the anchors between them (fields, links, references, drawings, bookmarks,
// comment ranges, content controls, tracked changes, tables and cells), in order,
// paragraph boundaries aside; and after how many characters each section ends.
struct Anchored {
  // For the small fixture the middle reads 定める⟦hyperlink⟧業務⟦/hyperlink⟧を委託するものとし⟦footnoteReference
  // 1⟧その対価. The blanks and the paragraph break leave no trace, so trimming and joining do not
  // alter it.
  std::string sequence;  // characters, and each anchor as ⟦name⟧
  std::vector<std::size_t> section_ends;
  // Counts characters, not bytes, and skips white space: \"甲 乙\" adds 2 here and six bytes to the
  // sequence. Section ends measured this way do not shift when blanks are removed.
  std::size_t characters = 0;
};

// Turns \"w:p\" into \"p\". The view points into the parsed document's memory, so it must not
// outlive the document or its buffer.
std::string_view local_of(pugi::xml_node n) {
  std::string_view name = n.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void collect(pugi::xml_node node, Anchored& out) {
  // Wrappers leave a mark at both ends, so text that slips into or out of a link, a tracked change
  // or a cell changes the sequence even when the characters keep their order.
  static const std::set<std::string_view> WRAPPERS = {"fldSimple", "hyperlink", "sdt", "ins", "del",
                                                      "moveFrom", "moveTo", "tbl", "tc"};
  // Points leave a single mark. Their children are still visited, so text inside a drawing counts
  // as well.
  static const std::set<std::string_view> POINTS = {"fldChar", "footnoteReference", "endnoteReference",
                                                    "commentReference", "drawing", "pict", "object",
                                                    "bookmarkStart", "bookmarkEnd", "commentRangeStart",
                                                    "commentRangeEnd"};
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      const std::string_view v = n.value();
      for (std::size_t pos = 0; pos < v.size();) {
        const std::size_t start = pos;
        if (!text::is_space(text::decode_next(v, pos))) {
          out.sequence.append(v.substr(start, pos - start));
          ++out.characters;
        }
      }
      continue;
    }
    if (n.type() != pugi::node_element) continue;
    const std::string_view local = local_of(n);
    // Properties hold no content; a paragraph's own section break counts at its end.
    if (local == "pPr" || local == "rPr" || local == "tblPr" || local == "trPr" || local == "tcPr" ||
        local == "sdtPr" || local == "sdtEndPr") {
      continue;
    }
    // Reached for a section break standing outside paragraph properties, such as the one that
    // closes the body. Those inside a pPr are skipped with it and picked up after the paragraph's
    // content.
    if (local == "sectPr") {
      out.section_ends.push_back(out.characters);
      continue;
    }
    std::string id = n.attribute("w:id").value();
    // A field character is told apart by its type, so that begin, separate and end have to stay in
    // that order around the same text.
    if (local == "fldChar") id = n.attribute("w:fldCharType").value();
    const std::string tag = std::string(local) + (id.empty() ? "" : " " + id);
    if (POINTS.count(local)) out.sequence += "⟦" + tag + "⟧";
    if (WRAPPERS.count(local)) out.sequence += "⟦" + tag + "⟧";
    collect(n, out);
    if (WRAPPERS.count(local)) out.sequence += "⟦/" + std::string(local) + "⟧";
    if (local == "p") {
      // Read after the recursion, so the count includes the paragraph's own text: with 10
      // characters before it and 3 inside, the section ends at 13.
      const pugi::xml_node ppr = n.child("w:pPr");
      if (ppr.child("w:sectPr")) out.section_ends.push_back(out.characters);
    }
  }
}

Anchored anchored(const std::string& xml) {
  pugi::xml_document doc;
  std::string buffer = xml;
  Anchored out;
  if (!doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
    out.sequence = "?";
    return out;
  }
  collect(doc.document_element(), out);
  return out;
}

// Where two sequences part, with some context on both sides.
std::string first_difference(const std::string& a, const std::string& b) {
  // The scan goes byte by byte and can stop inside a character: 甲 and 申 share their first two
  // UTF-8 bytes, so it stops at the third. Stepping back over continuation bytes (10xxxxxx)
  // returns to where the character begins.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80) --i;
  const std::size_t from = i > 60 ? i - 60 : 0;
  // Cuts from 60 bytes before the difference to 120 after it, then widens both ends to whole
  // characters. A difference at byte 100 shows about bytes 40 to 220.
  auto cut = [&](const std::string& s) {
    std::size_t start = from;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t end = std::min(s.size(), i + 120);
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return s.substr(start, end - start);
  };
  return "\n  source: …" + cut(a) + "…\n  output: …" + cut(b) + "…";
}

int numbered_paragraphs(const docx::WordDocument& doc) {
  int n = 0;
  for (std::size_t i = 0; i < doc.paragraph_count(); ++i) n += doc.structure(i).numbered ? 1 : 0;
  return n;
}

TEST(Invariants, characters_anchors_section_ends_and_list_numbers_stay_in_place) {
  for (const bool everything : {false, true}) {
    SCOPED_TRACE(everything ? "every candidate on" : "default switches");
    for (const auto& [name, bytes] : inputs()) {
      SCOPED_TRACE(name);
      testing::TempDir dir;
      const std::string src = dir.write("source.docx", bytes);
      const auto found = testing::analyzed(src, everything);
      if (!found) continue;
      const auto& candidates = *found;
      const FormattingResult result =
          FormattingEngine().apply_and_save(src, file_utils::path_string(dir.path() / "out"), candidates);
      const auto source = docx::WordDocument::open(src);
      const auto output = docx::WordDocument::open(result.output_path);
      std::string before_xml;
      std::string after_xml;
      for (const auto& [entry, content] : testing::unzip(bytes)) {
        if (entry == source.main_part_name()) before_xml = content;
      }
      for (const auto& [entry, content] : testing::unzip(testing::read_bytes(result.output_path))) {
        if (entry == output.main_part_name()) after_xml = content;
      }
      const Anchored before = anchored(before_xml);
      const Anchored after = anchored(after_xml);
      // Compared as a plain truth value so that a failure prints the short extract instead of two
      // whole documents.
      EXPECT_TRUE(before.sequence == after.sequence) << first_difference(before.sequence, after.sequence);
      EXPECT_EQ(after.section_ends, before.section_ends);
      // List numbering sits in the paragraph properties, which the anchored sequence leaves out,
      // so a lost list paragraph with no text would show up here alone.
      EXPECT_EQ(numbered_paragraphs(output), numbered_paragraphs(source));
    }
  }
}

// The elements whose w:id shares the one space: revisions and the starts of ranges.
bool takes_an_id(std::string_view local) {
  // Range ends such as bookmarkEnd are absent because they repeat the id of their start, and would
  // make a proper pair look like a duplicate. Note and comment references are absent because their
  // ids point to something else.
  static const std::set<std::string_view> NAMES = {
      "ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "sectPrChange", "tblPrChange", "tblPrExChange",
      "trPrChange", "tcPrChange", "tblGridChange", "numberingChange", "cellIns", "cellDel", "cellMerge",
      "customXmlInsRangeStart", "customXmlDelRangeStart", "customXmlMoveFromRangeStart",
      "customXmlMoveToRangeStart", "moveFromRangeStart", "moveToRangeStart", "bookmarkStart"};
  return NAMES.count(local) > 0;
}

// How often each id stands on such an element of the main part; `dated`, when given, gets
// the ids of the elements that carry `date`.
std::map<std::string, int> ids_in(const std::string& xml, const std::string& date = "",
                                  std::set<std::string>* dated = nullptr) {
  pugi::xml_document doc;
  std::string buffer = xml;
  std::map<std::string, int> out;
  if (!doc.load_buffer_inplace(buffer.data(), buffer.size())) return out;
  // The query matches the attribute by its literal prefixed name, on elements of any kind;
  // takes_an_id then narrows them down.
  for (const pugi::xpath_node& x : doc.select_nodes("//*[@w:id]")) {
    const pugi::xml_node n = x.node();
    if (!takes_an_id(local_of(n))) continue;
    const std::string id = n.attribute("w:id").value();
    ++out[id];
    if (dated && n.attribute("w:date").value() == date) dated->insert(id);
  }
  return out;
}

std::string main_part_of(const std::string& bytes, const std::string& name) {
  for (const auto& [entry, content] : testing::unzip(bytes)) {
    if (entry == name) return content;
  }
  return {};
}

// The tracked copy of everything: an id the save gives is used once (ids the source already
// repeats stay as they were), and the change list names each revision of the save exactly
// once, and only revisions the copy holds.
TEST(Invariants, a_tracked_copy_keeps_ids_unique_and_its_change_list_names_exactly_its_revisions) {
  std::vector<testing::NamedDocument> documents = inputs();
  // The long generated contract beside the corpus, where it is.
  const fs::path contract = fs::path(testing::corpus_dir()) / ".." / "perf" / "contract_1000.docx";
  // The extra contract is optional. With no corpus directory or no such file the test goes on
  // without it, and the error code keeps the lookup from throwing.
  if (std::error_code ec; !testing::corpus_dir().empty() && fs::exists(contract, ec)) {
    documents.emplace_back("contract_1000.docx", testing::read_bytes(contract.string()));
  }
  // The fixed date is how the revisions of this save are recognised in the copy. A source revision
  // carrying the same date would be taken for one of them.
  const RevisionStamp stamp{"Quorvel Pactline", "2026-04-01T09:30:00Z", true};
  int revised = 0;
  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    const std::string src = dir.write("source.docx", bytes);
    const auto found = testing::analyzed(src, true);
    if (!found) continue;
    const TrackedResult made =
        save_with_tracked_changes(src, file_utils::path_string(dir.path() / "out"), *found, stamp);
    const std::string part = docx::WordDocument::open(src).main_part_name();
    const auto before = ids_in(main_part_of(bytes, part));
    std::set<std::string> ours;
    const auto after = ids_in(main_part_of(testing::read_bytes(made.result.output_path), part), stamp.date, &ours);
    for (const auto& [id, count] : after) {
      const auto was = before.find(id);
      // An id new to the copy, or used once in the source, may stand once. One the source already
      // uses three times may stand up to three times, but no more.
      EXPECT_LE(count, std::max(1, was == before.end() ? 0 : was->second)) << "id " << id;
    }
    std::map<std::string, int> named;
    for (const services::ChangeRow& row : services::change_rows(*found, formatting::CandidatePlans(found->size()), made.result.applied_ids, made.skipped,
                                                                made.revision_ids)) {
      // A row can name several revisions separated by blanks: \"12 13\" counts once for 12 and
      // once for 13.
      std::istringstream ids(row.revision_ids);
      for (std::string id; ids >> id;) ++named[id];
    }
    for (const auto& [id, count] : named) {
      EXPECT_EQ(count, 1) << "id " << id << " is named by " << count << " rows";
      EXPECT_TRUE(ours.count(id)) << "id " << id << " is named but not in the copy";
    }
    // The loop above shows that what the rows name is in the copy; this one shows the reverse.
    // Together they make the two sets equal.
    for (const std::string& id : ours) EXPECT_TRUE(named.count(id)) << "revision " << id << " is named by no row";
    revised += ours.empty() ? 0 : 1;
  }
  // Counts documents that really received revisions, since a copy without any would meet the
  // checks above with nothing to compare.
  EXPECT_GE(revised, 2);
}

}  // namespace
}  // namespace pactline::formatting
