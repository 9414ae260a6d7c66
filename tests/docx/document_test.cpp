#include "app/docx/document.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/docx/docx_error.h"
#include "app/docx/package.h"
#include "app/docx/wml.h"
#include "tests/support/docx_builder.h"

namespace pactline::docx {
namespace {

using testing::docx_from_body;
using testing::TempDir;

WordDocument doc_of(std::string_view body) { return WordDocument::from_bytes(docx_from_body(body)); }

std::string xml_of(pugi::xml_node node) {
  std::ostringstream out;
  // format_raw adds no indents or line breaks, so the expected XML can be compared as one exact
  // string.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// The text goes into the XML as it stands, so a caller must not pass & or < in it.
std::string run(std::string_view text) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>"; }

// Every corpus file that opens (a refused file has nothing to read), then `extra`.
std::vector<WordDocument> corpus_and(WordDocument extra) {
  std::vector<WordDocument> docs;
  for (const std::string& file : testing::corpus_files()) {
    try {
      docs.push_back(WordDocument::open(testing::corpus_dir() + "/" + file));
    } catch (const std::exception&) {
    }
  }
  // The caller's own document goes last, so that a test can find it again as docs.back(), however
  // many corpus files opened.
  docs.push_back(std::move(extra));
  return docs;
}

TEST(WordDocument, counts_only_body_paragraphs_and_own_runs) {
  auto doc = doc_of(
      "<w:p>" + run("前") + "<w:hyperlink r:id=\"rId9\">" + run("リンク") + "</w:hyperlink>" + run("後") + "</w:p>"
      "<w:tbl><w:tr><w:tc><w:p>" + run("表の中") + "</w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:pPr><w:sectPr><w:pgMar w:top=\"1440\" w:left=\"1000\"/></w:sectPr></w:pPr>" + run("二") + "</w:p>"
      "<w:p/>"
      "<w:sectPr><w:pgMar w:top=\"1985\" w:bottom=\"1701\" w:left=\"1701\" w:right=\"1701\"/></w:sectPr>");
  ASSERT_EQ(doc.paragraph_count(), 3u);
  // runs() gives the runs directly under the paragraph, text_runs() also the one inside the
  // hyperlink, and text() covers both.
  const Paragraph first = doc.paragraph(0);
  EXPECT_EQ(first.text(), "前リンク後");
  EXPECT_EQ(first.runs().size(), 2u);
  EXPECT_EQ(first.text_runs().size(), 3u);
  EXPECT_EQ(doc.paragraph(1).text(), "二");
  EXPECT_EQ(doc.paragraph(2).text(), "");
  // Reading past the end gives an empty handle; remove_paragraph, by contrast, throws.
  EXPECT_FALSE(doc.paragraph(3));
  EXPECT_FALSE(doc.adjacent_in_body(0));  // a table stands between
  EXPECT_TRUE(doc.adjacent_in_body(1));
  EXPECT_FALSE(doc.adjacent_in_body(2));

  // A section is closed by the sectPr of its last paragraph, the final one by the sectPr of the
  // body, so two are found here. Lengths are in twentieths of a point, 635 EMU each: 1440 becomes
  // 914400. A margin that is not written stays empty instead of 0.
  const auto sections = doc.sections();
  ASSERT_EQ(sections.size(), 2u);
  const Margins m0 = sections[0].margins();
  EXPECT_EQ(m0.top, 1440 * 635);
  EXPECT_EQ(m0.left, 1000 * 635);
  EXPECT_FALSE(m0.bottom);
  EXPECT_FALSE(m0.right);
  EXPECT_EQ(sections[1].margins().right, 1701 * 635);
}

TEST(Paragraph, text_reads_tabs_breaks_and_skips_pictures_and_page_breaks) {
  auto doc = doc_of(
      "<w:p><w:r><w:t>甲</w:t><w:tab/><w:t>乙</w:t><w:br/><w:t>丙</w:t><w:br w:type=\"textWrapping\"/>"
      "<w:br w:type=\"page\"/><w:drawing><wp:inline/></w:drawing><w:cr/><w:t xml:space=\"preserve\">  丁 </w:t>"
      "</w:r><w:r><w:rPr><w:b/></w:rPr><w:instrText> PAGE </w:instrText></w:r></w:p>");
  // After 丙 come a text-wrapping break and a w:cr, one newline each; the page break and the
  // drawing between them add nothing. The field instruction in the second run is no visible text
  // either.
  EXPECT_EQ(doc.paragraph(0).text(), "甲\t乙\n丙\n\n  丁 ");
  EXPECT_TRUE(doc.paragraph(0).has_page_break());
}

TEST(Paragraph, text_includes_wrapped_visible_runs_and_leaves_out_deleted_ones) {
  auto doc = doc_of(
      "<w:p>"
      "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" + run("A") + "</w:sdtContent></w:sdt>"
      "<w:ins w:id=\"1\" w:author=\"a\">" + run("B") + "</w:ins>"
      "<w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>削除</w:delText></w:r></w:del>"
      "<w:moveFrom w:id=\"3\" w:author=\"a\">" + run("旧") + "</w:moveFrom>"
      "<w:moveTo w:id=\"4\" w:author=\"a\">" + run("C") + "</w:moveTo>"
      "<w:smartTag w:uri=\"u\" w:element=\"e\">" + run("D") + "</w:smartTag>"
      "<w:customXml w:element=\"e\">" + run("E") + "</w:customXml>"
      "<w:fldSimple w:instr=\" DATE \">" + run("F") + "</w:fldSimple>"
      "<w:hyperlink><w:smartTag>" + run("G") + "</w:smartTag></w:hyperlink>"
      "<mc:AlternateContent><mc:Choice>" + run("X") + "</mc:Choice></mc:AlternateContent>"
      "</w:p>");
  // The wrapper decides: the run under moveFrom holds an ordinary w:t and is still left out, as is
  // the one under AlternateContent. As the paragraph has no run of its own, runs() is empty while
  // text_runs() finds seven.
  const Paragraph p = doc.paragraph(0);
  EXPECT_EQ(p.text(), "ABCDEFG");
  EXPECT_TRUE(p.runs().empty());
  EXPECT_EQ(p.text_runs().size(), 7u);
}

TEST(Paragraph, reads_its_text_and_its_own_runs_texts_in_one_walk) {
  auto doc = doc_of(
      "<w:p>" + run("前") + "<w:hyperlink>" + run("リンク") + "</w:hyperlink>"
      "<w:r><w:drawing/></w:r><w:r><w:t>甲</w:t><w:tab/><w:t>乙</w:t></w:r>"
      "<w:ins w:id=\"1\" w:author=\"a\">" + run("挿入") + "</w:ins>" + run("後") + "</w:p>");
  const Paragraph p = doc.paragraph(0);
  std::vector<Paragraph::OwnRun> own;
  const std::string text = p.text_and_own_runs(own);
  EXPECT_EQ(text, p.text());
  const auto runs = p.runs();
  ASSERT_EQ(own.size(), runs.size());
  std::vector<std::string> run_texts;
  // begin and end are byte offsets into the whole text, which also holds linked and inserted text
  // that belongs to no own run. 前 takes 3 bytes and リンク 9, so the run with the tab starts at 12
  // and ends at 19; the drawing run has an empty range.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(own[k].run.element(), runs[k].element()) << k;
    run_texts.push_back(text.substr(own[k].begin, own[k].end - own[k].begin));
    EXPECT_EQ(run_texts.back(), runs[k].text()) << k;
  }
  EXPECT_EQ(run_texts, (std::vector<std::string>{"前", "", "甲\t乙", "後"}));
}

TEST(Paragraph, reads_its_own_spacing_indents_and_tab_stops) {
  auto doc = doc_of(
      "<w:p><w:pPr><w:spacing w:line=\"276\"/><w:ind w:left=\"420\" w:hanging=\"210\"/></w:pPr></w:p>"
      "<w:p><w:pPr><w:spacing w:line=\"360\" w:lineRule=\"exact\"/><w:ind w:firstLine=\"210\"/>"
      "<w:tabs><w:tab w:val=\"clear\" w:pos=\"840\"/></w:tabs></w:pPr></w:p>"
      "<w:p><w:pPr><w:spacing w:line=\"480\" w:lineRule=\"auto\"/><w:ind w:hanging=\"0\"/></w:pPr></w:p>"
      "<w:p><w:pPr><w:spacing w:after=\"120\"/><w:ind w:left=\"bogus\"/></w:pPr></w:p>");
  const auto p = doc.paragraphs();
  // Without a lineRule, or with auto, w:line counts 240ths of a line: 276 / 240 is 1.15. With
  // exact it is a length, 360 * 635 = 228600 EMU. A hanging indent is reported as a negative
  // first-line indent.
  ASSERT_TRUE(p[0].line_spacing());
  EXPECT_TRUE(p[0].line_spacing()->is_multiple);
  EXPECT_DOUBLE_EQ(p[0].line_spacing()->value, 1.15);
  EXPECT_EQ(p[0].left_indent_emu(), 420 * 635);
  EXPECT_EQ(p[0].first_line_indent_emu(), -210 * 635);
  EXPECT_EQ(p[0].tab_stop_count(), 0);

  EXPECT_FALSE(p[1].line_spacing()->is_multiple);
  EXPECT_DOUBLE_EQ(p[1].line_spacing()->value, 228600.0);
  EXPECT_EQ(p[1].first_line_indent_emu(), 210 * 635);
  EXPECT_FALSE(p[1].left_indent_emu());
  // A tab stop of kind clear is counted too.
  EXPECT_EQ(p[1].tab_stop_count(), 1);

  EXPECT_DOUBLE_EQ(p[2].line_spacing()->value, 2.0);
  // A written 0 is a value and differs from an indent that is absent.
  EXPECT_EQ(p[2].first_line_indent_emu(), 0);

  EXPECT_FALSE(p[3].line_spacing());
  EXPECT_FALSE(p[3].left_indent_emu());
  EXPECT_FALSE(p[3].first_line_indent_emu());
}

TEST(Paragraph, looks_reads_what_the_single_getters_read_on_every_paragraph) {
  // Every paragraph of the corpus, then doubled elements (the first counts) and a section break.
  const std::vector<WordDocument> docs = corpus_and(doc_of(
      "<w:p><w:pPr><w:ind w:left=\"420\" w:hanging=\"210\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"840\"/>"
      "<w:tab w:val=\"clear\" w:pos=\"1680\"/></w:tabs><w:spacing w:line=\"360\" w:lineRule=\"exact\"/>"
      "<w:ind w:left=\"999\"/><w:spacing w:line=\"240\"/><w:sectPr/></w:pPr></w:p><w:p/>"));
  std::size_t paragraphs_read = 0;
  for (const WordDocument& doc : docs) {
    for (const Paragraph& p : doc.paragraphs()) {
      const Paragraph::Looks looks = p.looks();
      // Presence is compared first and with ASSERT, because the lines below take the values out of
      // both optionals.
      ASSERT_EQ(looks.line_spacing.has_value(), p.line_spacing().has_value());
      if (looks.line_spacing) {
        ASSERT_EQ(looks.line_spacing->value, p.line_spacing()->value);
        ASSERT_EQ(looks.line_spacing->is_multiple, p.line_spacing()->is_multiple);
      }
      ASSERT_EQ(looks.left_indent_emu, p.left_indent_emu());
      ASSERT_EQ(looks.first_line_indent_emu, p.first_line_indent_emu());
      ASSERT_EQ(looks.tab_stop_count, p.tab_stop_count());
      ASSERT_EQ(looks.has_section_break, p.has_section_break());
      ++paragraphs_read;
    }
  }
  const Paragraph::Looks first = docs.back().paragraph(0).looks();
  EXPECT_EQ(first.left_indent_emu, 420 * 635);
  EXPECT_EQ(first.first_line_indent_emu, -210 * 635);
  EXPECT_EQ(first.tab_stop_count, 2);
  EXPECT_FALSE(first.line_spacing->is_multiple);
  EXPECT_TRUE(first.has_section_break);
  // The extra document has two paragraphs, so this fails if the corpus was not found and the loop
  // proved next to nothing.
  EXPECT_GT(paragraphs_read, 1000u);
}

TEST(Run, reads_fonts_size_and_bold_as_set_on_the_run_itself) {
  auto doc = doc_of(
      "<w:p>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"Century\" w:eastAsia=\"ＭＳ 明朝\"/><w:b/><w:sz w:val=\"21\"/></w:rPr><w:t>a</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:eastAsia=\"ＭＳ 明朝\"/><w:b w:val=\"0\"/><w:sz w:val=\"x\"/></w:rPr><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:b w:val=\"false\"/></w:rPr><w:t>c</w:t></w:r>"
      "<w:r><w:rPr><w:b w:val=\"on\"/></w:rPr><w:t>d</w:t></w:r>"
      "<w:r><w:t>e</w:t></w:r>"
      "</w:p>");
  const auto runs = doc.paragraph(0).runs();
  ASSERT_EQ(runs.size(), 5u);
  // font_name() does not fall back on the East Asian font: the second run names one and still has
  // no font name. w:sz counts half points of 6350 EMU, so 21 gives 133350 EMU or 10.5 points.
  EXPECT_EQ(runs[0].font_name(), "Century");
  EXPECT_EQ(runs[0].font_attribute("eastAsia"), "ＭＳ 明朝");
  EXPECT_EQ(runs[0].size_emu(), 133350);
  EXPECT_DOUBLE_EQ(*runs[0].size_pt(), 10.5);
  EXPECT_EQ(runs[0].bold(), true);
  EXPECT_FALSE(runs[1].font_name());
  EXPECT_EQ(runs[1].font_attribute("eastAsia"), "ＭＳ 明朝");
  EXPECT_FALSE(runs[1].size_emu());
  EXPECT_EQ(runs[1].bold(), false);
  EXPECT_EQ(runs[2].bold(), false);
  EXPECT_EQ(runs[3].bold(), true);
  EXPECT_FALSE(runs[4].bold());
  EXPECT_FALSE(runs[4].rpr());
  EXPECT_FALSE(runs[4].font_attribute("ascii"));
}

TEST(Run, looks_reads_what_the_single_getters_read_on_every_run) {
  // Every run of the corpus, then doubled elements (the first counts) and properties in any order.
  const std::vector<WordDocument> docs = corpus_and(doc_of(
      "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/><w:b w:val=\"off\"/><w:rFonts w:hAnsi=\"Arial\"/><w:sz w:val=\"30\"/>"
      "<w:rFonts w:ascii=\"Century\"/><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"\" w:eastAsia=\"ＭＳ 明朝\"/><w:sz w:val=\"-2\"/><w:b w:val=\"2\"/></w:rPr></w:r></w:p>"));
  std::size_t runs_read = 0;
  for (const WordDocument& doc : docs) {
    for (const Paragraph& p : doc.paragraphs()) {
      for (const docx::Run& r : p.runs()) {
        const docx::Run::Looks looks = r.looks();
        // looks() has to agree with effective_font_name(), which can take the hAnsi font: in the
        // extra document the first w:rFonts has no ascii name and gives Arial.
        ASSERT_EQ(looks.font_name, r.effective_font_name());
        ASSERT_EQ(looks.size_emu, r.size_emu());
        ASSERT_EQ(looks.bold, r.bold());
        ASSERT_EQ(docx::Run::points(looks.size_emu), r.size_pt());
        ++runs_read;
      }
    }
  }
  const docx::Run::Looks first = docs.back().paragraph(0).runs()[0].looks();
  EXPECT_EQ(first.font_name, "Arial");
  EXPECT_EQ(first.size_emu, 24 * 6350);
  EXPECT_EQ(first.bold, false);
  EXPECT_GT(runs_read, 1000u);
}

TEST(Run, bold_reads_only_on_off_values) {
  struct Row {
    const char* rpr;
    std::optional<bool> bold;
  };
  // A w:b without a value means bold. With a value outside the on and off words, or an empty one,
  // the run says nothing about bold, just as if it had no w:b.
  const Row rows[] = {
      {"<w:b/>", true},          {"<w:b w:val=\"1\"/>", true},     {"<w:b w:val=\"true\"/>", true},
      {"<w:b w:val=\"on\"/>", true}, {"<w:b w:val=\"0\"/>", false},    {"<w:b w:val=\"false\"/>", false},
      {"<w:b w:val=\"off\"/>", false}, {"<w:b w:val=\"bogus\"/>", std::nullopt}, {"<w:b w:val=\"\"/>", std::nullopt},
      {"<w:i/>", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rpr);
    const auto doc = doc_of(std::string("<w:p><w:r><w:rPr>") + row.rpr + "</w:rPr><w:t>a</w:t></w:r></w:p>");
    EXPECT_EQ(doc.paragraph(0).runs()[0].bold(), row.bold);
  }
}

TEST(Handles, writers_on_empty_handles_do_nothing) {
  // An empty handle is what paragraph(n) past the end or a refused split gives, so writers have to
  // accept one. Methods that return a run give another empty handle.
  docx::Run r;
  r.set_font_name("Meiryo");
  r.set_east_asia_font("Meiryo");
  r.set_size_pt(10.5);
  r.set_bold(true);
  r.set_text("a");
  r.erase_text({{0, 1}});
  EXPECT_FALSE(r.split_at(1));
  EXPECT_EQ(r.text(), "");
  Paragraph p;
  p.set_line_spacing_multiple(1.15);
  p.set_left_indent_emu(0);
  p.erase_text({{0, 1}});
  EXPECT_FALSE(p.add_run("a"));
  EXPECT_EQ(p.text(), "");
  write_text_nodes(pugi::xml_node(), Wml("w:", "w:"), "a");
}

TEST(Run, split_keeps_properties_and_the_order_of_other_content) {
  auto doc = doc_of("<w:p><w:r w:rsidR=\"1\"><w:rPr><w:i/></w:rPr><w:t>第1条</w:t><w:fldChar w:fldCharType=\"begin\"/>"
                    "<w:t>甲</w:t><w:tab/><w:t>乙</w:t></w:r></w:p>");
  docx::Run r = doc.paragraph(0).runs()[0];
  // The offset counts bytes of text(). At 0 or at the full length one half would be empty, so no
  // split is made and the run stays whole.
  EXPECT_FALSE(r.split_at(0));
  EXPECT_FALSE(r.split_at(r.text().size()));
  // 第1条甲 is 3 + 1 + 3 + 3 = 10 bytes. The field character has no text and stays with the front
  // half, and the tail gets copies of the run's attribute and properties.
  const docx::Run tail = r.split_at(std::string_view("第1条甲").size());
  ASSERT_TRUE(tail);
  EXPECT_EQ(xml_of(doc.paragraph(0).element()),
            "<w:p><w:r w:rsidR=\"1\"><w:rPr><w:i/></w:rPr><w:t>第1条</w:t><w:fldChar w:fldCharType=\"begin\"/>"
            "<w:t>甲</w:t></w:r><w:r w:rsidR=\"1\"><w:rPr><w:i/></w:rPr><w:tab/><w:t>乙</w:t></w:r></w:p>");
  // r now stands for the front half alone, so it can be split again; this cut falls inside a
  // single w:t.
  const docx::Run inner = r.split_at(std::string_view("第").size());
  EXPECT_EQ(inner.text(), "1条甲");
  EXPECT_EQ(doc.paragraph(0).text(), "第1条甲\t乙");
}

// Extension elements (w14:ligatures, a markup-compatibility block) follow every 2006
// property: a property the program adds is written before them, in schema order.
TEST(Run, properties_added_beside_extension_elements_come_before_them) {
  const std::string w14 = " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
  auto doc = doc_of("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"A\"/><w14:ligatures" + w14 +
                    " w14:val=\"standard\"/></w:rPr><w:t>a</w:t></w:r>"
                    "<w:r><w:rPr><w:color w:val=\"FF0000\"/><mc:AlternateContent><mc:Choice Requires=\"w14\">"
                    "<w14:cntxtAlts" + w14 + "/></mc:Choice></mc:AlternateContent></w:rPr><w:t>b</w:t></w:r></w:p>");
  auto runs = doc.paragraph(0).runs();
  runs[0].set_bold(true);
  runs[0].set_size_pt(12);
  EXPECT_EQ(xml_of(runs[0].rpr()), "<w:rPr><w:rFonts w:ascii=\"A\"/><w:b/><w:sz w:val=\"24\"/><w14:ligatures" + w14 +
                                       " w14:val=\"standard\"/></w:rPr>");
  runs[1].set_size_pt(10.5);
  runs[1].set_bold(true);
  EXPECT_EQ(xml_of(runs[1].rpr()), "<w:rPr><w:b/><w:color w:val=\"FF0000\"/><w:sz w:val=\"21\"/><mc:AlternateContent>"
                                       "<mc:Choice Requires=\"w14\"><w14:cntxtAlts" + w14 +
                                       "/></mc:Choice></mc:AlternateContent></w:rPr>");
}

// Cutting at many places at once gives what cutting at each, from the last, gives.
TEST(Run, split_at_all_equals_one_cut_at_a_time) {
  const std::string run = "<w:r w:rsidR=\"1\"><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">甲　 乙</w:t>"
                          "<w:fldChar w:fldCharType=\"begin\"/><w:t>丙丁</w:t><w:tab/><w:t>戊</w:t></w:r>";
  const std::size_t kanji = std::string_view("甲").size();
  const std::size_t blank = std::string_view("　").size();
  struct Case {
    const char* name;
    std::vector<std::size_t> cuts;
  };
  const std::vector<Case> cases = {
      {"inside one w:t, twice", {kanji, kanji + blank}},
      {"at the border of two children", {kanji + blank + 1 + kanji}},
      {"around a tab and inside the next text", {kanji + blank + 1 + 3 * kanji, kanji + blank + 1 + 3 * kanji + 1}},
      {"everywhere", {kanji, kanji + blank, kanji + blank + 1, kanji + blank + 1 + kanji, kanji + blank + 1 + 2 * kanji,
                      kanji + blank + 1 + 3 * kanji, kanji + blank + 1 + 3 * kanji + 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto at_once = doc_of("<w:p>" + run + "</w:p>");
    auto one_by_one = doc_of("<w:p>" + run + "</w:p>");
    const auto pieces = at_once.paragraph(0).runs()[0].split_at_all(c.cuts);
    ASSERT_EQ(pieces.size(), c.cuts.size() + 1);
    docx::Run r = one_by_one.paragraph(0).runs()[0];
    for (auto it = c.cuts.rbegin(); it != c.cuts.rend(); ++it) ASSERT_TRUE(r.split_at(*it));
    EXPECT_EQ(xml_of(at_once.paragraph(0).element()), xml_of(one_by_one.paragraph(0).element()));
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      EXPECT_EQ(pieces[k].text(), at_once.paragraph(0).runs()[k].text());
    }
  }
}

// Only a damaged file has text inside run properties; a copy of them would copy it.
TEST(Run, properties_that_hold_text_are_never_copied_by_a_split) {
  auto doc = doc_of("<w:p><w:r><w:rPr><w:p><w:r><w:t>以上</w:t></w:r></w:p></w:rPr><w:t>甲乙</w:t></w:r>"
                    "<w:r><w:rPr><w:b/></w:rPr><w:t>丙丁</w:t></w:r></w:p>");
  const std::string before = xml_of(doc.paragraph(0).element());
  auto runs = doc.paragraph(0).runs();
  EXPECT_TRUE(runs[0].properties_hold_text());
  EXPECT_FALSE(runs[1].properties_hold_text());
  EXPECT_FALSE(runs[0].split_at(std::string_view("甲").size()));
  EXPECT_EQ(runs[0].split_at_all({std::string_view("甲").size()}).size(), 1u);
  EXPECT_EQ(xml_of(doc.paragraph(0).element()), before);
  EXPECT_TRUE(runs[1].split_at(std::string_view("丙").size()));
}

TEST(Run, font_size_and_bold_changes_write_schema_ordered_properties) {
  auto doc = doc_of(
      "<w:p><w:r><w:rPr><w:rStyle w:val=\"S\"/><w:color w:val=\"FF0000\"/></w:rPr><w:t>a</w:t></w:r>"
      "<w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\""
      " w:cstheme=\"minorBidi\"/><w:b/></w:rPr><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>");
  auto runs = doc.paragraph(0).runs();
  // The order of these calls is not the order of the schema, yet the elements have to land in
  // their places: rFonts after rStyle, b before color, sz after it.
  runs[0].set_font_name("ＭＳ 明朝");
  runs[0].set_east_asia_font("ＭＳ 明朝");
  runs[0].set_size_pt(10.5);
  runs[0].set_bold(true);
  EXPECT_EQ(xml_of(runs[0].element()),
            "<w:r><w:rPr><w:rStyle w:val=\"S\"/><w:rFonts w:ascii=\"ＭＳ 明朝\" w:hAnsi=\"ＭＳ 明朝\" "
            "w:eastAsia=\"ＭＳ 明朝\"/><w:b/><w:color w:val=\"FF0000\"/><w:sz w:val=\"21\"/></w:rPr>"
            "<w:t>a</w:t></w:r>");
  // Theme attributes win over named fonts in Word, so asciiTheme and hAnsiTheme have to go when
  // ascii and hAnsi are set. The East Asian and complex-script ones stay. Bold off is written as
  // 0, which also overrides a bold style; leaving w:b out would not.
  runs[1].set_font_name("Century");
  runs[1].set_bold(false);
  EXPECT_EQ(xml_of(runs[1].rpr()),
            "<w:rPr><w:rFonts w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"minorBidi\" w:ascii=\"Century\" "
            "w:hAnsi=\"Century\"/><w:b w:val=\"0\"/></w:rPr>");
  // 11.75 points are 23.5 half points; the fraction is cut, leaving 23.
  runs[2].set_size_pt(11.75);
  EXPECT_EQ(runs[2].size_emu(), 23 * 6350);
  // The length is given because the literal would otherwise end at its NUL: 9 + 1 + 12 = 22 bytes.
  runs[2].set_font_name(std::string_view("游明朝\0ゴシック", 22));  // XML holds no NUL: the name ends there
  EXPECT_EQ(runs[2].font_name(), "游明朝");
  EXPECT_TRUE(doc.modified());
}

TEST(Run, set_text_replaces_only_text_nodes) {
  auto doc = doc_of(
      "<w:p><w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"begin\"/><w:t>旧</w:t><w:tab/>"
      "<w:br w:type=\"page\"/><w:t>文</w:t><w:footnoteReference w:id=\"1\"/></w:r></w:p>");
  docx::Run r = doc.paragraph(0).runs()[0];
  // The new nodes go in where the first w:t stood, and the old text and tab are removed. The field
  // character before them and the page break and footnote reference after them stay. xml:space is
  // added just to the pieces with a blank at an edge.
  r.set_text(" 新\t行\n末 ");
  EXPECT_EQ(xml_of(r.element()),
            "<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"begin\"/>"
            "<w:t xml:space=\"preserve\"> 新</w:t><w:tab/><w:t>行</w:t><w:br/><w:t xml:space=\"preserve\">末 </w:t>"
            "<w:br w:type=\"page\"/><w:footnoteReference w:id=\"1\"/></w:r>");
  EXPECT_EQ(r.text(), " 新\t行\n末 ");
  r.set_text("");
  EXPECT_EQ(r.text(), "");
  // An emptied run can still carry content, so empty text is no ground for deleting it.
  EXPECT_TRUE(r.has_non_text_content());
}

TEST(Paragraph, spacing_indent_and_new_runs) {
  auto doc = doc_of(
      "<w:p><w:pPr><w:pStyle w:val=\"a\"/><w:spacing w:line=\"360\" w:lineRule=\"exact\" w:after=\"120\"/>"
      "<w:jc w:val=\"left\"/></w:pPr></w:p><w:p><w:r><w:t>x</w:t></w:r></w:p>");
  Paragraph p = doc.paragraph(0);
  // 1.15 * 240 = 276, and the rule changes from exact to auto, or 276 would be read as a length.
  // The spacing after the paragraph is kept.
  p.set_line_spacing_multiple(1.15);
  p.set_left_indent_emu(266700);
  EXPECT_EQ(xml_of(p.ppr()),
            "<w:pPr><w:pStyle w:val=\"a\"/><w:spacing w:line=\"276\" w:lineRule=\"auto\" w:after=\"120\"/>"
            "<w:ind w:left=\"420\"/><w:jc w:val=\"left\"/></w:pPr>");
  Paragraph q = doc.paragraph(1);
  auto ind_src = doc_of("<w:p><w:pPr><w:ind w:leftChars=\"200\" w:left=\"420\" w:startChars=\"1\"/></w:pPr></w:p>");
  Paragraph r = ind_src.paragraph(0);
  // Word prefers an indent counted in characters to the one in w:left, so leftChars and startChars
  // are removed; otherwise the new 0 would have no effect.
  r.set_left_indent_emu(0);
  EXPECT_EQ(xml_of(r.ppr()), "<w:pPr><w:ind w:left=\"0\"/></w:pPr>");
  q.add_run("追加\t文");
  EXPECT_EQ(xml_of(q.element()), "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:t>追加</w:t><w:tab/><w:t>文</w:t></w:r></w:p>");
  EXPECT_EQ(q.runs().size(), 2u);
}

TEST(WordDocument, remove_and_join_keep_the_sequence_in_step) {
  auto doc = doc_of("<w:p>" + run("一") + "</w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + run("二") +
                    "<w:hyperlink>" + run("三") + "</w:hyperlink></w:p><w:p>" + run("四") + "</w:p>");
  // The runs and the hyperlink of paragraph 1 move to the end of paragraph 0; its properties do
  // not, so the centring is lost. Later paragraphs move up by one, and 四 is then at index 1.
  doc.move_content_and_remove_next(0);
  ASSERT_EQ(doc.paragraph_count(), 2u);
  EXPECT_EQ(doc.paragraph(0).text(), "一二三");
  EXPECT_FALSE(doc.paragraph(0).ppr());
  doc.remove_paragraph(1);
  ASSERT_EQ(doc.paragraph_count(), 1u);
  EXPECT_THROW(doc.remove_paragraph(1), std::out_of_range);
  auto again = WordDocument::from_bytes(doc.to_bytes());
  ASSERT_EQ(again.paragraph_count(), 1u);
  EXPECT_EQ(again.paragraph(0).text(), "一二三");
}

TEST(Paragraph, removable_only_when_nothing_but_blanks) {
  struct Row {
    const char* name;
    std::string body;
    bool removable;
  };
  // Blanks cover the ideographic space, tabs, line breaks and proofing marks. Content that matters
  // without being text keeps the paragraph: a page break uses the same w:br as a line break and
  // differs in its type alone, and even an empty content control counts.
  const Row rows[] = {
      {"empty", "<w:p/>", true},
      {"properties and blanks", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
                                "<w:t xml:space=\"preserve\"> \u3000</w:t><w:tab/><w:br/></w:r><w:proofErr/></w:p>", true},
      {"text", "<w:p>" + run("a") + "</w:p>", false},
      {"section break", "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>", false},
      {"page break", "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", false},
      {"drawing", "<w:p><w:r><w:drawing/></w:r></w:p>", false},
      {"bookmark", "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:bookmarkEnd w:id=\"0\"/></w:p>", false},
      {"field", "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r></w:p>", false},
      {"equation", "<w:p><m:oMath/></w:p>", false},
      {"content control", "<w:p><w:sdt><w:sdtContent/></w:sdt></w:p>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    EXPECT_EQ(doc.paragraph(0).is_removable_blank(), row.removable);
  }
}

TEST(WordDocument, unchanged_save_is_byte_identical_entry_by_entry) {
  const std::string bytes = docx_from_body("<w:p>" + run("本文") + "</w:p>");
  auto doc = WordDocument::from_bytes(bytes);
  EXPECT_FALSE(doc.modified());
  // Names, order and contents of the entries are compared after unzipping; the compressed bytes
  // themselves may differ.
  EXPECT_EQ(testing::unzip(doc.to_bytes()), testing::unzip(bytes));
}

TEST(WordDocument, changed_save_keeps_other_entries_declaration_and_namespaces) {
  const std::string bytes = docx_from_body("<w:p>" + run("本文") + "<w14:unknown w14:x=\"1\"/></w:p><w:p/>");
  auto doc = WordDocument::from_bytes(bytes);
  doc.paragraph(0).runs()[0].set_bold(true);
  doc.remove_paragraph(1);
  const auto before = testing::unzip(bytes);
  const auto after = testing::unzip(doc.to_bytes());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    if (before[i].first != "word/document.xml") {
      EXPECT_EQ(after[i].second, before[i].second);
    }
  }
  // Entry 2 is the main part; this rests on the order in which the builder writes the package and
  // on saving keeping that order.
  const std::string& xml = after[2].second;
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
  EXPECT_NE(xml.find("mc:Ignorable=\"w14\""), std::string::npos);
  EXPECT_NE(xml.find("<w14:unknown w14:x=\"1\"/>"), std::string::npos);
  auto reopened = WordDocument::from_bytes(doc.to_bytes());
  EXPECT_EQ(reopened.paragraph_count(), 1u);
  EXPECT_EQ(reopened.paragraph(0).runs()[0].bold(), true);
}

TEST(WordDocument, blanks_survive_a_round_trip) {
  auto doc = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">   </w:t></w:r></w:p><w:p/>");
  // The removal marks the document as changed, so the main part is written out from the tree.
  // pugixml drops text nodes of nothing but blanks unless told to keep them, and the run would
  // then come back empty.
  doc.remove_paragraph(1);
  auto again = WordDocument::from_bytes(doc.to_bytes());
  EXPECT_EQ(again.paragraph(0).text(), "   ");
}

TEST(WordDocument, save_new_never_overwrites) {
  TempDir dir;
  auto doc = doc_of("<w:p>" + run("x") + "</w:p>");
  const std::string target = dir.write("out.docx", "existing");
  const std::string written = doc.save_new(target);
  // The file goes to another name, so a caller has to go on with the returned path.
  EXPECT_NE(written, target);
  EXPECT_EQ(testing::read_bytes(target), "existing");
  EXPECT_EQ(WordDocument::open(written).paragraph(0).text(), "x");
}

TEST(WordDocument, strict_namespace_and_other_prefixes_are_read) {
  const std::string strict =
      "<?xml version=\"1.0\"?><x:document xmlns:x=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><x:body>"
      "<x:p><x:pPr><x:ind x:left=\"210\"/></x:pPr><x:r><x:t>厳格</x:t></x:r></x:p></x:body></x:document>";
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\""
      " Target=\"/word/main.xml\"/></Relationships>";
  // The package relationship leads to the main part: its name is not the usual one, and the
  // target's leading slash is absent from main_part_name().
  auto doc = WordDocument::from_bytes(testing::make_zip({{"_rels/.rels", rels}, {"word/main.xml", strict}}));
  EXPECT_EQ(doc.main_part_name(), "word/main.xml");
  EXPECT_EQ(doc.paragraph(0).text(), "厳格");
  EXPECT_EQ(doc.paragraph(0).left_indent_emu(), 210 * 635);
  // The new property has to be written with the prefix x and the strict namespace, or the reader
  // would not find it after reopening.
  doc.paragraph(0).runs()[0].set_bold(true);
  auto again = WordDocument::from_bytes(doc.to_bytes());
  EXPECT_EQ(again.paragraph(0).runs()[0].bold(), true);
}

TEST(WordDocument, a_compound_file_is_told_apart_as_protected_or_an_old_word_file) {
  const std::string magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const auto utf16 = [](std::string_view name) {
    std::string out;
    for (char c : name) out += std::string{c, '\0'};
    return out;
  };
  struct Row {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Row rows[] = {
      {"password-protected docx", magic + std::string(200, '\0') + utf16("EncryptionInfo") + utf16("EncryptedPackage"),
       "暗号化"},
      {"Word 97-2003", magic + std::string(200, '\0') + utf16("WordDocument") + utf16("1Table"), "（.doc）"},
      {"unknown compound file", magic + std::string(600, '\0'), "（.doc）"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      WordDocument::from_bytes(row.bytes);
      ADD_FAILURE() << "opened";
    } catch (const DocxError& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
    }
  }
}

TEST(WordDocument, bad_input_gets_a_clear_error) {
  TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
  };
  const std::string no_main = testing::make_zip({{"[Content_Types].xml", "<Types/>"}});
  const std::string broken_xml = testing::make_zip({{"word/document.xml", "<w:document><w:body><w:p>"}});
  const std::string not_word = testing::make_zip(
      {{"word/document.xml", "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>"}});
  const std::string doctype = testing::make_zip(
      {{"word/document.xml", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                             "<w:document xmlns:w=\"" + std::string(testing::W_NS) + "\"><w:body/></w:document>"}});
  std::string truncated = docx_from_body("<w:p/>");
  // A zip keeps its directory at the end, so the first half has none.
  truncated.resize(truncated.size() / 2);
  const Row rows[] = {
      {"empty", ""},
      {"not a zip", "hello, this is plain text"},
      {"encrypted", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')},
      {"no main part", no_main},
      {"malformed xml", broken_xml},
      {"not word", not_word},
      {"doctype", doctype},
      {"truncated zip", truncated},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.write(std::string(row.name) + ".docx", row.bytes);
    try {
      WordDocument::open(path);
      ADD_FAILURE() << "opened";
    } catch (const DocxError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
      EXPECT_EQ(std::string(e.what()).back(), '\x82') << e.what();  // ends with "。"
    }
  }
  // A missing file and a directory end in the same error type as bad content, so one catch serves
  // a caller.
  EXPECT_THROW(WordDocument::open((dir.path() / "missing.docx").string()), DocxError);
  EXPECT_THROW(WordDocument::open(dir.path().string()), DocxError);
}

// A changed main part is deflated as tightly as the usual writers deflate theirs, so that a
// formatted copy is no larger than its source: checked on the real documents whose main part
// is large enough for the level to tell.
TEST(WordDocument, changed_main_part_is_stored_no_larger_than_the_source_stores_it) {
  const auto stored = [](const std::string& zip, const std::string& part) {
    Package package(zip);
    for (const auto& e : package.entries()) {
      if (e.name == part) return e;
    }
    return Package::Entry{};
  };
  int checked = 0;
  for (const std::string& file : testing::corpus_files()) {
    const std::string bytes = testing::read_bytes(testing::corpus_dir() + "/" + file);
    std::optional<WordDocument> doc;
    try {
      doc.emplace(WordDocument::from_bytes(bytes));
    } catch (const DocxError&) {
      continue;
    }
    const Package::Entry source = stored(bytes, doc->main_part_name());
    if (source.comp_method != 8 || source.size < 64 * 1024 || doc->paragraph_count() < 2) continue;
    SCOPED_TRACE(file);
    doc->remove_paragraph(doc->paragraph_count() - 1);
    const Package::Entry copy = stored(doc->to_bytes(), doc->main_part_name());
    EXPECT_LE(static_cast<double>(copy.comp_size), 1.05 * static_cast<double>(source.comp_size));
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

// Content that deflate shrinks little (here: a text of letters in no pattern) is stored in
// full and read back as it was.
TEST(WordDocument, changed_part_that_does_not_deflate_reads_back_as_saved) {
  std::string noise;
  std::uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    noise += static_cast<char>('A' + (state >> 16) % 26);
  }
  auto doc = doc_of("<w:p>" + run(noise) + "</w:p><w:p/>");
  doc.remove_paragraph(1);
  const std::string saved = doc.to_bytes();
  const auto entries = testing::unzip(saved);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_NE(entries[2].second.find(noise), std::string::npos);
  EXPECT_EQ(WordDocument::from_bytes(saved).paragraph_count(), 1u);
}

TEST(Package, inflated_size_is_capped) {
  const std::string bytes = testing::make_zip({{"big.xml", std::string(100000, 'a')}});
  Package package(bytes);
  EXPECT_EQ(package.read("big.xml").size(), 100000u);
  // The limit applies to the size after inflating, and going over it throws instead of returning a
  // cut-off part.
  EXPECT_THROW(package.read("big.xml", 50000), DocxError);
}

}  // namespace
}  // namespace pactline::docx

namespace pactline::docx {
namespace {

TEST(WordDocument, absurd_nesting_is_refused) {
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "<w:customXml>";
  for (int i = 0; i < 600; ++i) deep += "</w:customXml>";
  EXPECT_THROW(WordDocument::from_bytes(testing::docx_from_body("<w:p>" + deep + "</w:p>")), DocxError);
  std::string fine;
  for (int i = 0; i < 100; ++i) fine += "<w:customXml>";
  fine += "<w:r><w:t>x</w:t></w:r>";
  for (int i = 0; i < 100; ++i) fine += "</w:customXml>";
  EXPECT_EQ(WordDocument::from_bytes(testing::docx_from_body("<w:p>" + fine + "</w:p>")).paragraph(0).text(), "x");
  // At the limit exactly: the paragraph stands three below the document, then k elements.
  const auto nested = [](int k) {
    std::string body = "<w:p>";
    for (int i = 0; i < k; ++i) body += "<w:customXml>";
    for (int i = 0; i < k; ++i) body += "</w:customXml>";
    return testing::docx_from_body(body + "</w:p>");
  };
  // 3 + 509 = 512 levels are accepted, and 513 are refused.
  EXPECT_NO_THROW(WordDocument::from_bytes(nested(509)));
  EXPECT_THROW(WordDocument::from_bytes(nested(510)), DocxError);
}

}  // namespace
}  // namespace pactline::docx

namespace pactline::docx {
namespace {

TEST(WordDocument, absurd_lengths_read_as_absent) {
  // These numbers fit in 64 bits, so parsing alone lets them through, but times 635 they overflow.
  // The hanging value is the lowest signed 64-bit integer, which cannot be negated either, as a
  // hanging indent needs.
  auto doc = WordDocument::from_bytes(testing::docx_from_body(
      "<w:p><w:pPr><w:spacing w:line=\"9000000000000000000\" w:lineRule=\"exact\"/>"
      "<w:ind w:left=\"5991580930035620992\" w:hanging=\"-9223372036854775808\"/></w:pPr></w:p>"
      "<w:sectPr><w:pgMar w:top=\"5991580930035620992\" w:left=\"1701\"/></w:sectPr>"));
  const Paragraph p = doc.paragraph(0);
  EXPECT_FALSE(p.line_spacing());
  EXPECT_FALSE(p.left_indent_emu());
  EXPECT_FALSE(p.first_line_indent_emu());
  const Margins m = doc.sections()[0].margins();
  EXPECT_FALSE(m.top);
  // One unusable margin leaves its neighbour readable.
  EXPECT_EQ(m.left, 1701 * 635);
}

}  // namespace
}  // namespace pactline::docx
