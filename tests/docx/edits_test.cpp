/*
 * Checks document edits by comparing the XML of a body's paragraphs before and after. Most tests
 * are tables of rows given to run_rows, which parses each body into a fresh document, asks
 * refusal() for a verdict and then calls apply(), so the two must agree. Paragraph and run indexes
 * count from 0, and text positions are UTF-8 byte offsets. The last two tests work without the
 * table: one applies lists of edits to a single document, the other looks at why a join is refused
 * and what text meets at the seam.
 */
#include "app/docx/edits.h"

#include <gtest/gtest.h>

#include "tests/support/docx_builder.h"

namespace pactline::docx {
namespace {

WordDocument doc_of(const std::string& body) { return WordDocument::from_bytes(testing::docx_from_body(body)); }

// Joins the XML of the paragraphs with nothing between them, so a bookmark or table markup
// standing between two paragraphs does not show in a comparison.
std::string body_xml(const WordDocument& doc) {
  std::string out;
  for (const auto& p : doc.paragraphs()) out += p.xml();
  return out;
}

// xml:space="preserve" keeps blanks at either end of the text significant. The text goes in
// unescaped, so it must not hold & or <.
std::string p(const std::string& text) { return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>"; }

// A w:sectPr inside a paragraph's properties makes that paragraph the last of its section; losing
// the paragraph would lose the section's settings.
const std::string SECTION_END = "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>前</w:t></w:r></w:p>";
const std::string TABLE = "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";

struct Row {
  const char* name;
  std::string body;
  Edit edit;
  // The body's paragraphs afterwards; empty when the edit is refused (the body stays as it was).
  std::string expected;
};

void run_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WordDocument doc = doc_of(row.body);
    const std::string before = body_xml(doc);
    if (row.expected.empty()) {
      // A refused edit must be reported by refusal(), throw from apply() and leave no trace,
      // neither in the XML nor in the modified flag.
      EXPECT_TRUE(refusal(doc, row.edit).has_value());
      EXPECT_THROW(docx::apply(doc, row.edit), EditRefused);
      EXPECT_EQ(body_xml(doc), before);
      EXPECT_FALSE(doc.modified());
    } else {
      // The document passed to refusal() is the one edited next, so a check that altered it would
      // show up in the comparison with the expected XML.
      EXPECT_EQ(refusal(doc, row.edit), std::nullopt);
      EXPECT_NO_THROW(docx::apply(doc, row.edit));
      EXPECT_EQ(body_xml(doc), row.expected);
    }
  }
}

// The first font name lands in both w:ascii and w:hAnsi, the second in w:eastAsia. The theme
// attribute has to go when a Latin name is set, since a theme font takes precedence over w:ascii.
TEST(Edits, run_properties) {
  const std::string two = "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr>"
                          "<w:t>b</w:t></w:r></w:p>";
  // Sizes are given in points while w:sz counts half-points: 10.5 becomes 21. With two runs the
  // valid indexes are 0 and 1, so run 2 is the first one refused.
  run_rows({
      {"fonts of the second run", two, SetRunFonts{0, 1, "L", "E"},
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"L\" w:hAnsi=\"L\" w:eastAsia=\"E\"/></w:rPr>"
       "<w:t>b</w:t></w:r></w:p>"},
      {"an empty name leaves that face", two, SetRunFonts{0, 0, "", "E"},
       "<w:p><w:r><w:rPr><w:rFonts w:eastAsia=\"E\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:rFonts "
       "w:asciiTheme=\"minorHAnsi\"/></w:rPr><w:t>b</w:t></w:r></w:p>"},
      {"fonts of a run past the last", two, SetRunFonts{0, 2, "L", "E"}, ""},
      {"fonts in a paragraph past the last", two, SetRunFonts{1, 0, "L", "E"}, ""},
      {"size", two, SetRunSize{0, 0, 10.5},
       "<w:p><w:r><w:rPr><w:sz w:val=\"21\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:rFonts "
       "w:asciiTheme=\"minorHAnsi\"/></w:rPr><w:t>b</w:t></w:r></w:p>"},
      {"size of a run past the last", two, SetRunSize{0, 5, 10.5}, ""},
  });
}

TEST(Edits, bold_of_a_heading) {
  const std::string t = "<w:t xml:space=\"preserve\">";
  // SetBold's second number is the byte offset where the bold text ends. 第1条 takes 3 + 1 + 3 = 7
  // bytes, so 7 splits the run right after it; with a blank in front the end moves to 8, and the
  // same 8 without the blank lies past the text.
  run_rows({
      {"splits the run at the end", p("第1条 本文"), SetBold{0, 7},
       "<w:p><w:r><w:rPr><w:b/></w:rPr>" + t + "第1条</w:t></w:r><w:r>" + t + " 本文</w:t></w:r></w:p>"},
      {"a blank run stays as it is",
       "<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:t>第1条</w:t></w:r></w:p>", SetBold{0, 8},
       "<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>第1条</w:t></w:r></w:p>"},
      {"a run whose properties hold text is not split",
       "<w:p><w:r><w:rPr><w:t>x</w:t></w:rPr><w:t>第1条本文</w:t></w:r></w:p>", SetBold{0, 7}, ""},
      {"past the end of the text", p("第1条"), SetBold{0, 8}, ""},
      {"no such paragraph", p("第1条"), SetBold{1, 3}, ""},
  });
}

TEST(Edits, paragraph_properties) {
  // With lineRule "auto", w:line counts 240ths of a line: 1.15 × 240 = 276. The indent is given in
  // EMU, 635 to a twentieth of a point, so 635 × 420 is written as 420.
  run_rows({
      {"line spacing", p("a"), SetLineSpacing{0, 1.15},
       "<w:p><w:pPr><w:spacing w:line=\"276\" w:lineRule=\"auto\"/></w:pPr><w:r><w:t xml:space=\"preserve\">a</w:t>"
       "</w:r></w:p>"},
      {"line spacing of no paragraph", p("a"), SetLineSpacing{1, 1.15}, ""},
      {"left indent", p("a"), SetLeftIndent{0, 635 * 420},
       "<w:p><w:pPr><w:ind w:left=\"420\"/></w:pPr><w:r><w:t xml:space=\"preserve\">a</w:t></w:r></w:p>"},
      {"left indent of no paragraph", p("a"), SetLeftIndent{3, 635}, ""},
  });
}

TEST(Edits, delete_text) {
  // As bytes, A is 0, the two spaces are 1 and 2, the ideographic space U+3000 fills 3 to 5 and B
  // is 6, seven in all.
  const std::string two = "<w:p><w:r><w:t xml:space=\"preserve\">A  </w:t></w:r><w:r><w:t xml:space=\"preserve\">"
                          "\u3000B</w:t></w:r></w:p>";
  // Ranges are half-open and may touch, as {1, 3} and {3, 6} do. The out-of-order pair covers
  // nothing but blanks, so its order alone is the ground for refusal.
  run_rows({
      {"blanks across two runs", two, DeleteText{0, {{1, 3}, {3, 6}}},
       "<w:p><w:r><w:t xml:space=\"preserve\">A</w:t></w:r><w:r><w:t xml:space=\"preserve\">B</w:t></w:r></w:p>"},
      {"nothing to delete", two, DeleteText{0, {}}, two},
      {"a letter would go", two, DeleteText{0, {{0, 2}}}, ""},
      {"ranges out of order", two, DeleteText{0, {{2, 3}, {1, 2}}}, ""},
      {"a range past the text", two, DeleteText{0, {{6, 8}}}, ""},
      {"no such paragraph", two, DeleteText{1, {{0, 1}}}, ""},
  });
}

TEST(Edits, join_and_remove) {
  const std::string blank = "<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p>";
  // JoinNext's first flag puts one blank at the seam, the second allows the join to swallow an
  // empty paragraph in between. That paragraph must be empty and have a paragraph directly after
  // it; a table or the end of the body there refuses the join.
  run_rows({
      {"join trims the seam and adds a blank", p("word  ") + p("  next"), JoinNext{0, true, false},
       "<w:p><w:r><w:t>word</w:t></w:r><w:r><w:t xml:space=\"preserve\"> next</w:t></w:r></w:p>"},
      {"join across an empty paragraph", p("前の") + blank + p("続き"), JoinNext{0, false, true},
       "<w:p><w:r><w:t xml:space=\"preserve\">前の</w:t></w:r><w:r><w:t xml:space=\"preserve\">続き</w:t></w:r></w:p>"},
      {"join across a paragraph with text", p("前の") + p("中") + p("続き"), JoinNext{0, false, true}, ""},
      {"join across an empty paragraph before the end", p("前の") + blank, JoinNext{0, false, true}, ""},
      {"join across an empty paragraph after a table", p("前の") + blank + TABLE + p("続き"),
       JoinNext{0, false, true}, ""},
      {"join of a front that ends a section", SECTION_END + p("後"), JoinNext{0, false, false}, ""},
      {"join over a table", p("前") + TABLE + p("後"), JoinNext{0, false, false}, ""},
      {"join of the last paragraph", p("前"), JoinNext{0, false, false}, ""},
      {"remove an empty paragraph", p("a") + blank, RemoveParagraph{1}, p("a")},
      {"remove a paragraph with text", p("a") + blank, RemoveParagraph{0}, ""},
      {"remove an empty paragraph that ends a section", "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + p("a"),
       RemoveParagraph{0}, ""},
      {"remove no paragraph", p("a"), RemoveParagraph{1}, ""},
  });
}

// Each edit of a list is checked against what the ones before it left.
TEST(Edits, a_list_is_checked_edit_by_edit) {
  const std::string blank = "<w:p/>";
  WordDocument doc = doc_of(p("a") + blank + blank + p("b"));
  // Removing from the back keeps the lower index valid: once paragraph 2 is gone, 1 is still the
  // other blank.
  docx::apply(doc, EditList{RemoveParagraph{2}, RemoveParagraph{1}});
  EXPECT_EQ(body_xml(doc), p("a") + p("b"));
  // The join succeeds and gives "ab", which makes paragraph 0 non-empty, so the removal is
  // refused. The join stays in place: a list that fails midway is not rolled back.
  EXPECT_THROW(docx::apply(doc, EditList{JoinNext{0, false, false}, RemoveParagraph{0}}), EditRefused);
  EXPECT_EQ(doc.paragraph(0).text(), "ab");
}

TEST(Edits, join_refusal_and_seam) {
  struct Case {
    const char* name;
    std::string body;
    JoinRefusal expected;
  };
  // Bookmark markers carry no content of their own and do not part two paragraphs, whereas a table
  // does.
  const Case cases[] = {
      {"range markers between", p("a") + "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/>" + p("b"), JoinRefusal::NONE},
      {"table between", p("a") + TABLE + p("b"), JoinRefusal::NOT_ADJACENT},
      {"front ends a section", SECTION_END + p("b"), JoinRefusal::ENDS_SECTION},
      {"last paragraph", p("a"), JoinRefusal::NO_NEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(doc_of(c.body).join_refusal(0), c.expected);
  }

  const WordDocument doc =
      doc_of("<w:p><w:r><w:t>end.</w:t></w:r><w:r><w:t xml:space=\"preserve\">  </w:t></w:r></w:p>"
             "<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:t xml:space=\"preserve\"> Next </w:t></w:r></w:p>"
             "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>FORMTEXT</w:instrText></w:r>"
             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">  x</w:t></w:r>"
             "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
  // Trimming crosses run borders: the front drops its whole last run of blanks, and the back drops
  // one blank from each of its two runs. The blank after "Next" is not at the seam and stays.
  const JoinSeam plain = join_seam(doc, 0, 1);
  EXPECT_EQ(plain.front, "end.");
  EXPECT_EQ(plain.back, "Next ");
  // A text form field's result keeps its blanks: nothing of it is trimmed or read as the seam.
  const JoinSeam form = join_seam(doc, 1, 2);
  // Paragraph 1 is now the front, so its leading blanks are kept and its trailing one is dropped,
  // the reverse of its part in the join above.
  EXPECT_EQ(form.front, "  Next");
  EXPECT_EQ(form.back, "");
}

}  // namespace
}  // namespace pactline::docx
