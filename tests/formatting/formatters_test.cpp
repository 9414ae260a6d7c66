/*
 * Runs formatting candidates against small documents and compares the paragraph XML that results.
 * doc_of() builds a document from body XML, make() or space() builds a candidate aimed at a
 * paragraph and perhaps a run, apply_candidate() edits the document in place, and body_xml() or
 * xml() reads it back. A true result covers both an edit made and nothing to do; false means the
 * candidate could not be applied, and the cases that look at the document afterwards expect it
 * unchanged. The heading cases also run ArticleHeaderAnalyzer, and the last cases check the edit
 * list from plan_edits() without applying it.
 */
#include "app/services/formatting/formatters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/services/analyzers/article_header_analyzer.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::formatting {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::doc_of;

// Joins the XML of the paragraphs with nothing between them, so an expected string is simply one
// w:p after another. Anything in the body that paragraphs() does not yield is not compared.
std::string body_xml(const docx::WordDocument& doc) {
  std::string out;
  for (const auto& p : doc.paragraphs()) out += p.xml();
  return out;
}

// Leaves the candidate's data unset, so a test that fills in none also shows what a formatter does
// without a proposed value. The run index stays at -1 for kinds that act on a whole paragraph.
FormattingCandidate make(CandidateType type, int pi, int ri = -1) {
  return FormattingCandidate("x", type, pi, ri, "", "");
}

TEST(Formatters, every_kind_has_a_formatter) {
  for (CandidateType t : core::ALL_CANDIDATE_TYPES) {
    SCOPED_TRACE(std::string(core::to_value(t)));
    // The table is indexed by the kind's position, so a kind added without its function would show
    // up as a null entry here.
    EXPECT_NE(plan_table()[core::index_of(t)], nullptr);
  }
}

TEST(Formatters, font_unify) {
  auto doc = doc_of("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" "
                    "w:eastAsiaTheme=\"minorEastAsia\" w:cs=\"Arial\"/></w:rPr><w:t>b</w:t></w:r></w:p>");
  const std::string before = body_xml(doc);
  // A candidate without a target font is nothing to do rather than a failure: the call succeeds
  // and the XML stays as it was.
  auto no_target = make(CandidateType::FONT_UNIFY, 0, 0);
  EXPECT_TRUE(apply_candidate(doc, no_target));
  EXPECT_EQ(body_xml(doc), before);

  auto c = make(CandidateType::FONT_UNIFY, 0, 0);
  // The first value goes to w:ascii and w:hAnsi, the third to w:eastAsia. Run 0 has no w:rPr yet,
  // so the formatter must create it, and create it ahead of w:t, where the schema wants it.
  c.data = core::FontUnifyData{"ＭＳ 明朝", "", "ＭＳ 明朝", ""};
  EXPECT_TRUE(apply_candidate(doc, c));
  // The second run names its fonts by theme. Word prefers a theme attribute to the plain one
  // beside it, so w:asciiTheme and w:eastAsiaTheme have to go or the new faces would not show. The
  // unrelated w:cs stays.
  c.run_index = 1;
  EXPECT_TRUE(apply_candidate(doc, c));
  EXPECT_EQ(body_xml(doc),
            "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"ＭＳ 明朝\" w:hAnsi=\"ＭＳ 明朝\" w:eastAsia=\"ＭＳ 明朝\"/></w:rPr>"
            "<w:t>a</w:t></w:r><w:r><w:rPr><w:rFonts w:cs=\"Arial\" w:ascii=\"ＭＳ 明朝\" w:hAnsi=\"ＭＳ 明朝\" "
            "w:eastAsia=\"ＭＳ 明朝\"/></w:rPr><w:t>b</w:t></w:r></w:p>");
  // The paragraph has runs 0 and 1 only. A missing run, and below it a missing paragraph, is a
  // failure for this kind, whereas the kinds that remove empty paragraphs or normalize blanks
  // report success for a missing paragraph.
  c.run_index = 2;
  EXPECT_FALSE(apply_candidate(doc, c));
  c.paragraph_index = 5;
  EXPECT_FALSE(apply_candidate(doc, c));
}

// Each script's face is written on its own: the Latin target never reaches w:eastAsia.
TEST(Formatters, font_unify_writes_each_script_apart) {
  struct Row {
    const char* name;
    core::FontUnifyData data;
    const char* expected_fonts;
  };
  // Every row starts from Arial and ＭＳ ゴシック in one run, so a script that the row leaves alone must
  // still show its old face. The values in each row are the new and the old Latin face, then the
  // new and the old East Asian one.
  const std::vector<Row> rows = {
      {"Latin only", {"Century", "Arial"}, R"(<w:rFonts w:ascii="Century" w:hAnsi="Century" w:eastAsia="ＭＳ ゴシック"/>)"},
      {"East Asian only", {"", "", "ＭＳ 明朝", "ＭＳ ゴシック"},
       R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="ＭＳ 明朝"/>)"},
      {"both", {"Century", "Arial", "ＭＳ 明朝", "ＭＳ ゴシック"},
       R"(<w:rFonts w:ascii="Century" w:hAnsi="Century" w:eastAsia="ＭＳ 明朝"/>)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="ＭＳ ゴシック"/>)"
                      "</w:rPr><w:t>甲A</w:t></w:r></w:p>");
    auto c = make(CandidateType::FONT_UNIFY, 0, 0);
    c.data = row.data;
    EXPECT_TRUE(apply_candidate(doc, c));
    EXPECT_EQ(body_xml(doc), std::string("<w:p><w:r><w:rPr>") + row.expected_fonts + "</w:rPr><w:t>甲A</w:t></w:r></w:p>");
  }
}

TEST(Formatters, size_spacing_indent_and_margins) {
  // w:leftChars is here because Word prefers it to w:left: the indent fix must remove it for the
  // new w:left to take effect. w:hanging and w:szCs are here to show that neighbouring values
  // survive.
  auto doc = doc_of("<w:p><w:pPr><w:ind w:leftChars=\"100\" w:left=\"210\" w:hanging=\"210\"/></w:pPr>"
                    "<w:r><w:rPr><w:szCs w:val=\"24\"/></w:rPr><w:t>a</w:t></w:r></w:p>");
  auto size = make(CandidateType::FONT_SIZE_UNIFY, 0, 0);
  EXPECT_TRUE(apply_candidate(doc, size));  // 10.5 when missing
  auto spacing = make(CandidateType::LINE_SPACING, 0);
  // Line spacing is written in 240ths of a line with lineRule auto: 1.15 * 240 = 276. The new
  // w:spacing has to land before w:ind, as the schema orders them, although w:ind was there first.
  spacing.data = core::LineSpacingData{1.15, 1.0};
  EXPECT_TRUE(apply_candidate(doc, spacing));
  auto indent = make(CandidateType::INDENT_FIX, 0);
  // The indent is given in EMU and written in twips, at 635 EMU to the twip: 266700 / 635 = 420.
  indent.data = core::IndentData{266700, 0};
  EXPECT_TRUE(apply_candidate(doc, indent));
  // w:sz counts half-points, so the default of 10.5 points becomes 21. It is placed before the
  // existing w:szCs, which keeps its 24.
  EXPECT_EQ(body_xml(doc),
            "<w:p><w:pPr><w:spacing w:line=\"276\" w:lineRule=\"auto\"/><w:ind w:left=\"420\" w:hanging=\"210\"/></w:pPr>"
            "<w:r><w:rPr><w:sz w:val=\"21\"/><w:szCs w:val=\"24\"/></w:rPr><w:t>a</w:t></w:r></w:p>");
  const std::string before = body_xml(doc);
  // Margins belong to the document, hence the paragraph index of -1. The call succeeds and no
  // paragraph changes.
  EXPECT_TRUE(apply_candidate(doc, make(CandidateType::MARGIN_FIX, -1)));
  EXPECT_EQ(body_xml(doc), before);
  // NaN cannot be turned into a half-point value, so the candidate is refused instead of writing a
  // broken w:sz.
  size.data = core::FontSizeData{std::nan(""), 10.5};
  EXPECT_FALSE(apply_candidate(doc, size));
  EXPECT_FALSE(apply_candidate(doc, make(CandidateType::LINE_SPACING, 3)));
}

TEST(Formatters, article_header_bolds_the_heading_only) {
  struct Row {
    const char* name;
    std::string body;
    bool ok;
    std::string expected;
  };
  // An opened run, left without its end tag so that a row can add its own text. The w:rsidR
  // attribute and the font let the rows show that both halves of a split run keep the attributes
  // and properties of the original.
  const std::string body_run = "<w:r w:rsidR=\"00A1\"><w:rPr><w:rFonts w:eastAsia=\"ＭＳ 明朝\"/></w:rPr>";
  // Bold ends where the heading ends. When that point falls inside a run, the run is split there
  // and only the front half gets w:b; when it falls between runs, no split is needed. A run of
  // blanks alone gets no w:b, and an existing w:b that switches bold off is replaced. Both halves
  // of a split take xml:space="preserve" where their text now begins or ends with a blank. In the
  // rows with ok false, expected equals the body, so a refused candidate must leave the XML
  // untouched.
  const Row rows[] = {
      {"visible runs of a heading alone",
       "<w:p><w:r><w:t>第1条</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
       "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>（目的）</w:t></w:r></w:p>",
       true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第1条</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
       "<w:r><w:rPr><w:b/></w:rPr><w:t>（目的）</w:t></w:r></w:p>"},
      {"body after the title in the same run",
       "<w:p>" + body_run + "<w:t>第1条（目的）\u3000甲は、乙に対し</w:t></w:r></w:p>", true,
       "<w:p><w:r w:rsidR=\"00A1\"><w:rPr><w:rFonts w:eastAsia=\"ＭＳ 明朝\"/><w:b/></w:rPr><w:t>第1条（目的）</w:t></w:r>"
       "<w:r w:rsidR=\"00A1\"><w:rPr><w:rFonts w:eastAsia=\"ＭＳ 明朝\"/></w:rPr>"
       "<w:t xml:space=\"preserve\">\u3000甲は、乙に対し</w:t></w:r></w:p>"},
      {"body in later runs",
       "<w:p><w:r><w:t>第2条</w:t></w:r><w:r><w:t xml:space=\"preserve\">\u3000甲は、乙に</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第2条</w:t></w:r><w:r><w:t xml:space=\"preserve\">\u3000甲は、乙に</w:t></w:r></w:p>"},
      {"a title without brackets in a later run is part of the heading",
       "<w:p><w:r><w:t>第2条</w:t></w:r><w:r><w:t xml:space=\"preserve\">\u3000業務遂行</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第2条</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
       "<w:t xml:space=\"preserve\">\u3000業務遂行</w:t></w:r></w:p>"},
      {"statute style: the number alone, w:b in schema order before w:sz",
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"21\"/></w:rPr>"
       "<w:t>第一条\u3000この法律は、</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:b/><w:sz w:val=\"21\"/></w:rPr><w:t>第一条</w:t></w:r>"
       "<w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"21\"/></w:rPr>"
       "<w:t xml:space=\"preserve\">\u3000この法律は、</w:t></w:r></w:p>"},
      {"pasted number with blanks and a title, then the body: the split keeps every character",
       "<w:p><w:r><w:t xml:space=\"preserve\">第 1 条（目的） 本契約は、</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">第 1 条（目的）</w:t></w:r>"
       "<w:r><w:t xml:space=\"preserve\"> 本契約は、</w:t></w:r></w:p>"},
      {"the boundary inside the second text of a run",
       "<w:p><w:r><w:t>第2</w:t><w:t xml:space=\"preserve\">条　甲は、</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第2</w:t><w:t xml:space=\"preserve\">条</w:t></w:r>"
       "<w:r><w:t xml:space=\"preserve\">　甲は、</w:t></w:r></w:p>"},
      {"pasted heading alone", "<w:p><w:r><w:t xml:space=\"preserve\">第 1 条 使用許諾</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">第 1 条 使用許諾</w:t></w:r></w:p>"},
      {"chapter", "<w:p><w:r><w:t>第1章　総則</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第1章　総則</w:t></w:r></w:p>"},
      {"caption", "<w:p><w:r><w:t>（目的）</w:t></w:r></w:p>", true,
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>（目的）</w:t></w:r></w:p>"},
      {"body sentence", "<w:p><w:r><w:t>甲は、乙に対し</w:t></w:r></w:p>", false,
       "<w:p><w:r><w:t>甲は、乙に対し</w:t></w:r></w:p>"},
      {"heading inside an insertion",
       "<w:p><w:ins w:id=\"1\"><w:r><w:t>第3条</w:t></w:r></w:ins></w:p>", true,
       "<w:p><w:ins w:id=\"1\"><w:r><w:rPr><w:b/></w:rPr><w:t>第3条</w:t></w:r></w:ins></w:p>"},
      {"citation", "<w:p><w:r><w:t>第5条の規定により</w:t></w:r></w:p>", false,
       "<w:p><w:r><w:t>第5条の規定により</w:t></w:r></w:p>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(row.body);
    EXPECT_EQ(apply_candidate(doc, make(CandidateType::ARTICLE_HEADER, 0)), row.ok);
    EXPECT_EQ(body_xml(doc), row.expected);
    // Once bolded, the heading is not proposed again.
    EXPECT_TRUE(analyzers::ArticleHeaderAnalyzer().analyze(doc, {}).empty());
  }
}

// A pasted heading whose title the line end cut: both lines' parts of the heading are
// proposed, so that the heading is bold whole once the two lines are joined.
TEST(Formatters, a_heading_title_cut_by_the_line_end_is_bold_whole_after_the_join) {
  // The first line opens a bracket that only the second line closes, so the heading runs on to 拒絶）
  // and the body starts at 買主は. The third line is plain body and must get no candidate.
  auto doc = doc_of(testing::para("第 5 条（代金の支払の") + testing::para("拒絶）買主は、代金を") +
                    testing::para("支払わないことができる。"));
  const auto found = analyzers::ArticleHeaderAnalyzer().analyze(doc, {});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "article:0");
  EXPECT_EQ(found[1].id, "article:1");
  EXPECT_EQ(found[1].reason, "条見出しを太字化（表記はそのまま）");
  // Bolding adds runs but no paragraphs, so the index in the second candidate is still right after
  // the first has been applied.
  for (const auto& c : found) EXPECT_TRUE(apply_candidate(doc, c));
  const std::string t = "<w:t xml:space=\"preserve\">";
  EXPECT_EQ(body_xml(doc),
            "<w:p><w:r><w:rPr><w:b/></w:rPr>" + t + "第 5 条（代金の支払の</w:t></w:r></w:p>"
            "<w:p><w:r><w:rPr><w:b/></w:rPr>" + t + "拒絶）</w:t></w:r><w:r>" + t + "買主は、代金を</w:t></w:r></w:p>"
            "<w:p><w:r>" + t + "支払わないことができる。</w:t></w:r></w:p>");
  EXPECT_TRUE(analyzers::ArticleHeaderAnalyzer().analyze(doc, {}).empty());
  // The join moves the bold of the title's end with it.
  EXPECT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
  // Only the joined paragraph is compared, up to its first end tag. The two bold runs stay
  // separate: a join moves runs across as they are and does not merge neighbours that look alike.
  EXPECT_EQ(body_xml(doc).substr(0, body_xml(doc).find("</w:p>")),
            "<w:p><w:r><w:rPr><w:b/></w:rPr>" + t + "第 5 条（代金の支払の</w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr>" + t + "拒絶）</w:t></w:r><w:r>" + t + "買主は、代金を</w:t></w:r>");
  // Without the mark, the second line reads as body text: nothing is bolded there.
  auto plain = doc_of(testing::para("拒絶）買主は、代金を"));
  // make() sets no data, so this candidate says nothing about being a continuation, and the text
  // alone does not begin like a heading.
  EXPECT_FALSE(apply_candidate(plain, make(CandidateType::ARTICLE_HEADER, 0)));
  // A line after a heading whose title is closed is no continuation.
  EXPECT_EQ(analyzers::ArticleHeaderAnalyzer()
                .analyze(doc_of(testing::para("第5条（支払）") + testing::para("拒絶）買主は、")), {})
                .size(),
            1u);
}

// Splitting the heading's run would copy text that a damaged file holds in its properties:
// the candidate fails before anything changes.
TEST(Formatters, article_header_fails_whole_when_its_run_cannot_be_split) {
  // The heading is 第1条（目的）, which ends inside the second run, so that run would need a split. Its
  // w:rPr wrongly holds a w:t, and a copy of those properties would repeat 以上. The first run could
  // be bolded without a split; that it stays plain shows that the check comes before the first
  // edit.
  const std::string body = "<w:p><w:r><w:t>第1条</w:t></w:r><w:r><w:rPr><w:t>以上</w:t></w:rPr>"
                           "<w:t>（目的）本契約は</w:t></w:r></w:p>";
  auto doc = doc_of(body);
  EXPECT_FALSE(apply_candidate(doc, make(CandidateType::ARTICLE_HEADER, 0)));
  EXPECT_EQ(body_xml(doc), body);
}

TEST(Formatters, join_inserts_a_blank_only_between_ascii_letters_and_digits) {
  struct Row {
    const char* name;
    std::string front;
    std::string back;
    std::string expected;
  };
  // Blanks on both sides of the seam are trimmed first, then at most one is put back, at the start
  // of the back part. "This agreement  " and "  shall apply" thus give "This agreement" and "
  // shall apply". The characters compared are the nearest ones that are not blank: in the last row
  // the front's blank run is emptied to w:r, and the d of word meets the n of next. A front
  // without runs has no character to compare, so the back only loses its leading blank. Blanks
  // away from the seam stay.
  const Row rows[] = {
      {"english", "<w:r><w:t xml:space=\"preserve\">This agreement  </w:t></w:r>",
       "<w:r><w:t xml:space=\"preserve\">  shall apply</w:t></w:r>",
       "<w:p><w:r><w:t>This agreement</w:t></w:r><w:r><w:t xml:space=\"preserve\"> shall apply</w:t></w:r></w:p>"},
      {"japanese", "<w:r><w:t>契約の</w:t></w:r>", "<w:r><w:t>目的</w:t></w:r>",
       "<w:p><w:r><w:t>契約の</w:t></w:r><w:r><w:t>目的</w:t></w:r></w:p>"},
      {"front without runs", "", "<w:r><w:t xml:space=\"preserve\"> a </w:t></w:r><w:r><w:t xml:space=\"preserve\"> b</w:t></w:r>",
       "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:r><w:t xml:space=\"preserve\"> b</w:t></w:r></w:p>"},
      {"back keeps bold off and its other content",
       "<w:r><w:t>本契約は、</w:t></w:r>",
       "<w:r><w:rPr><w:b w:val=\"0\"/><w:i/></w:rPr><w:t>甲</w:t><w:footnoteReference w:id=\"2\"/></w:r>"
       "<w:hyperlink r:id=\"rId5\"><w:r><w:t>リンク</w:t></w:r></w:hyperlink><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>",
       "<w:p><w:r><w:t>本契約は、</w:t></w:r><w:r><w:rPr><w:b w:val=\"0\"/><w:i/></w:rPr><w:t>甲</w:t>"
       "<w:footnoteReference w:id=\"2\"/></w:r><w:hyperlink r:id=\"rId5\"><w:r><w:t>リンク</w:t></w:r></w:hyperlink>"
       "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/></w:p>"},
      {"blank last run", "<w:r><w:t>word</w:t></w:r><w:r><w:t xml:space=\"preserve\">  </w:t></w:r>",
       "<w:r><w:t>next</w:t></w:r>",
       "<w:p><w:r><w:t>word</w:t></w:r><w:r/><w:r><w:t xml:space=\"preserve\"> next</w:t></w:r></w:p>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The back paragraph is aligned right and the front is not: the joined paragraph keeps the
    // front's properties, so w:jc must be gone. The third paragraph shows that one join takes in
    // just one neighbour, 3 paragraphs becoming 2.
    auto doc = doc_of("<w:p>" + row.front + "</w:p><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + row.back +
                      "</w:p><w:p><w:r><w:t>後</w:t></w:r></w:p>");
    EXPECT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
    ASSERT_EQ(doc.paragraph_count(), 2u);
    EXPECT_EQ(doc.paragraph(0).xml(), row.expected);
  }
}

TEST(Formatters, join_moves_a_section_break_and_ignores_the_last_paragraph) {
  auto doc = doc_of("<w:p><w:r><w:t>前</w:t></w:r></w:p><w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>後</w:t></w:r></w:p>");
  // Paragraph 1 is the last and has nothing after it to join, which counts as success with no
  // change.
  EXPECT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 1)));
  EXPECT_EQ(doc.paragraph_count(), 2u);
  // A w:sectPr in a paragraph's properties ends a section there. The back paragraph disappears in
  // the join, so its w:sectPr must move to the front one or the section would be lost with its
  // page settings.
  EXPECT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
  EXPECT_EQ(doc.paragraph(0).xml(),
            "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>前</w:t></w:r><w:r><w:t>後</w:t></w:r></w:p>");
  EXPECT_EQ(doc.sections().size(), 1u);

  auto two = doc_of("<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:p><w:pPr><w:sectPr/></w:pPr></w:p>");
  // Both paragraphs end a section, and one w:pPr can hold only one w:sectPr. Joining would drop a
  // section, so the candidate is refused and both paragraphs stay.
  EXPECT_FALSE(apply_candidate(two, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
  EXPECT_EQ(two.paragraph_count(), 2u);
}

TEST(Formatters, remove_empty_paragraph_only_when_it_holds_nothing) {
  auto doc = doc_of("<w:p/><w:p><w:r><w:t>本文</w:t></w:r></w:p><w:p><w:bookmarkStart w:id=\"1\" w:name=\"x\"/></w:p>");
  // A paragraph index past the end means that there is nothing left to remove, so this succeeds.
  EXPECT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 7)));
  EXPECT_EQ(doc.paragraph_count(), 3u);
  EXPECT_FALSE(apply_candidate(doc, make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 1)));
  // This paragraph shows no text but holds the start of a bookmark, and removing it would take the
  // bookmark along.
  EXPECT_FALSE(apply_candidate(doc, make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 2)));
  EXPECT_EQ(doc.paragraph_count(), 3u);
  // Done last because a removal shifts the later paragraphs down by one: 本文 moves from index 1 to
  // index 0.
  EXPECT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 0)));
  EXPECT_EQ(doc.paragraph_count(), 2u);
  EXPECT_EQ(doc.paragraph(0).text(), "本文");
}

// Builds a blank-normalizing candidate from the full text that the paragraph should read
// afterwards. The formatter works out which blanks to delete by fitting that text to the present
// one.
FormattingCandidate space(int pi, const std::string& normalized) {
  auto c = make(CandidateType::NORMALIZE_SPACE, pi);
  c.data = core::SpaceData{normalized, false, std::nullopt, {}};
  return c;
}

TEST(Formatters, normalize_space_keeps_run_structure_where_it_can) {
  auto doc = doc_of("<w:p><w:r><w:t>A</w:t></w:r><w:r><w:rPr><w:u/></w:rPr><w:t xml:space=\"preserve\">   </w:t></w:r>"
                    "<w:r><w:t>B</w:t></w:r></w:p>"
                    "<w:p><w:r><w:t xml:space=\"preserve\">A  </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                    "<w:t xml:space=\"preserve\"> B</w:t><w:drawing/></w:r></w:p>");
  // The three blanks fill a run of their own. One is kept, so the underlined run survives with its
  // formatting instead of being emptied.
  EXPECT_TRUE(apply_candidate(doc, space(0, "A B")));
  EXPECT_EQ(doc.paragraph(0).xml(),
            "<w:p><w:r><w:t>A</w:t></w:r><w:r><w:rPr><w:u/></w:rPr><w:t xml:space=\"preserve\"> </w:t></w:r>"
            "<w:r><w:t>B</w:t></w:r></w:p>");
  // Blanks across a run boundary: the surplus goes where it stands, each run keeps its own text.
  EXPECT_TRUE(apply_candidate(doc, space(1, "A B")));
  EXPECT_EQ(doc.paragraph(1).xml(),
            "<w:p><w:r><w:t xml:space=\"preserve\">A </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
            "<w:t xml:space=\"preserve\">B</w:t><w:drawing/></w:r></w:p>");
  // Neither a paragraph that does not exist nor a candidate without a proposed text is an error:
  // both count as nothing to do.
  EXPECT_TRUE(apply_candidate(doc, space(9, "x")));
  auto missing = make(CandidateType::NORMALIZE_SPACE, 0);
  EXPECT_TRUE(apply_candidate(doc, missing));
}

TEST(Formatters, normalize_space_never_repeats_text_outside_own_runs) {
  auto doc = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">条件  </w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r>"
                    "<w:t xml:space=\"preserve\"> 詳細</w:t></w:r></w:hyperlink><w:r><w:t>へ</w:t></w:r></w:p>");
  // Three blanks in a row cross from the paragraph's own run into the link. The first is kept and
  // the two after it are deleted where they stand, so 詳細 stays inside the link and appears once.
  EXPECT_TRUE(apply_candidate(doc, space(0, "条件 詳細へ")));
  EXPECT_EQ(doc.paragraph(0).text(), "条件 詳細へ");
  // A proposal that no longer fits the paragraph's text changes nothing.
  auto stale = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">新しい   文</w:t></w:r></w:p>");
  // Fitting may only delete blanks. 古い cannot be reached from 新しい that way, so the plan is refused
  // instead of overwriting newer text with the old proposal.
  EXPECT_FALSE(apply_candidate(stale, space(0, "古い 文")));
  EXPECT_EQ(stale.paragraph(0).text(), "新しい   文");
}

TEST(Formatters, normalize_space_leaves_fields_links_and_controls_in_place) {
  // Blanks sit here in plain runs, a field's result, a link and a content control, with field
  // marks and a symbol between them. The field's instruction has blanks of its own, which are not
  // part of the paragraph's text.
  const std::string fixture =
      "<w:p><w:r><w:t xml:space=\"preserve\">締結日  </w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DATE   </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
      "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> 2024年4月1日   </w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:hyperlink r:id=\"rId1\"><w:r><w:t xml:space=\"preserve\">  第 3 条</w:t></w:r></w:hyperlink>"
      "<w:sdt><w:sdtContent><w:r><w:t xml:space=\"preserve\">   </w:t></w:r><w:r><w:sym w:char=\"F0A8\"/></w:r>"
      "</w:sdtContent></w:sdt><w:r><w:t>同意</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>第</w:t><w:tab/><w:t>1</w:t><w:tab/><w:t>条</w:t></w:r></w:p>";
  auto doc = doc_of(fixture);
  // In each stretch of blanks the first one is kept, whichever run holds it: 2 + 1 after 締結日 leave
  // one in the first run, and 3 + 2 before 第 leave one in the bold run. Inside 第 3 条 both blanks
  // go, since the proposal has none there. " DATE   " keeps its spacing.
  EXPECT_TRUE(apply_candidate(doc, space(0, "締結日 2024年4月1日 第3条 同意")));
  EXPECT_EQ(doc.paragraph(0).xml(),
            "<w:p><w:r><w:t xml:space=\"preserve\">締結日 </w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DATE   </w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">2024年4月1日 </w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
            "<w:hyperlink r:id=\"rId1\"><w:r><w:t xml:space=\"preserve\">第3条</w:t></w:r></w:hyperlink>"
            "<w:sdt><w:sdtContent><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:sym w:char=\"F0A8\"/></w:r>"
            "</w:sdtContent></w:sdt><w:r><w:t>同意</w:t></w:r></w:p>");
  // Tabs inside a spaced article number are deleted as the w:tab elements they are.
  EXPECT_TRUE(apply_candidate(doc, space(1, "第1条")));
  EXPECT_EQ(doc.paragraph(1).xml(), "<w:p><w:r><w:t>第</w:t><w:t>1</w:t><w:t>条</w:t></w:r></w:p>");
}

}  // namespace
}  // namespace pactline::formatting

namespace pactline::formatting {
namespace {

// The join's plan reads the seam and the gap as they are now: a blank only between ASCII
// letters or digits, the empty paragraph of a page end only while it is still there.
TEST(Formatters, plans_of_joins_and_blanks) {
  // Builds a join of paragraph pi with the paragraph at index next. A next of pi + 2 means that an
  // empty paragraph stood between them when the candidate was made.
  const auto join = [](int pi, std::size_t next) {
    auto c = make(CandidateType::REMOVE_EXTRA_BREAK, pi);
    c.data = core::BreakData{next, {}, {}};
    return c;
  };
  const std::string gap = "<w:p/>";
  struct Row {
    const char* name;
    std::string body;
    FormattingCandidate candidate;
    std::optional<docx::EditList> expected;
  };
  // JoinNext holds the front paragraph's index, whether to insert a blank, and whether to take out
  // an empty paragraph between. DeleteText holds a paragraph index and half-open ranges of
  // characters: in "A   B" the blanks are at 1, 2 and 3, the first stays, and {2, 4} deletes the
  // other two. An empty list means nothing to do, while nullopt means that the candidate no longer
  // fits the text. With the gap already gone, next is 2 in a document of two paragraphs, and the
  // plan is still a plain join.
  const std::vector<Row> rows = {
      {"words", testing::para("word ") + testing::para(" next"), join(0, 1), docx::EditList{docx::JoinNext{0, true, false}}},
      {"Japanese", testing::para("契約の") + testing::para("目的"), join(0, 1), docx::EditList{docx::JoinNext{0, false, false}}},
      {"across a page end", testing::para("契約の") + gap + testing::para("目的"), join(0, 2),
       docx::EditList{docx::JoinNext{0, false, true}}},
      {"the gap taken already", testing::para("契約の") + testing::para("目的"), join(0, 2),
       docx::EditList{docx::JoinNext{0, false, false}}},
      {"the last paragraph", testing::para("契約の"), join(0, 1), docx::EditList{}},
      {"blanks", testing::para("A   B"), space(0, "A B"), docx::EditList{docx::DeleteText{0, {{2, 4}}}}},
      {"blanks of a text that changed", testing::para("A   C"), space(0, "A B"), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Const, because planning only reads the document; the edits are returned as data to be
    // compared.
    const auto doc = doc_of(row.body);
    EXPECT_EQ(plan_edits(doc, row.candidate), row.expected);
  }
}

}  // namespace
}  // namespace pactline::formatting
