// Joins and removals around what the text does not show: range markers, list
// numbers, section ends, and long chains.
#include "app/services/formatting/formatters.h"

#include <gtest/gtest.h>

#include "app/services/formatting/engine.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::formatting {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::doc_of;
using testing::para;

// Every candidate shares the id "x", which is enough because these tests read counts and document
// content, not ids. The run index is -1 because joins and removals address a whole paragraph.
FormattingCandidate make(CandidateType type, int pi) { return FormattingCandidate("x", type, pi, -1, "", ""); }

TEST(Formatters, join_keeps_range_markers_between_the_two_texts) {
  auto doc = doc_of(
      "<w:p><w:r><w:t xml:space=\"preserve\">version  </w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"a\"/></w:p>"
      "<w:bookmarkEnd w:id=\"1\"/><w:commentRangeStart w:id=\"5\"/>"
      "<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r><w:ins w:id=\"9\" w:author=\"x\"><w:r>"
      "<w:t xml:space=\"preserve\"> 2 follows</w:t></w:r></w:ins></w:p>");
  // The front's trailing blanks go and the back's blank-only run is left as an empty run element.
  // The blank inside the insertion stays, so exactly one parts "version" from "2".
  ASSERT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
  ASSERT_EQ(doc.paragraph_count(), 1u);
  EXPECT_EQ(doc.paragraph(0).xml(),
            "<w:p><w:r><w:t>version</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:bookmarkEnd w:id=\"1\"/>"
            "<w:commentRangeStart w:id=\"5\"/><w:r/><w:ins w:id=\"9\" w:author=\"x\"><w:r>"
            "<w:t xml:space=\"preserve\"> 2 follows</w:t></w:r></w:ins></w:p>");
  EXPECT_EQ(doc.paragraph(0).text(), "version 2 follows");
}

// The blanks a text form field shows are its content (the width of the input box): a join
// leaves them, at either side of the seam, and trims the blanks around the field as before.
TEST(Formatters, a_join_keeps_the_blanks_a_text_form_field_shows) {
  const auto form = [](const std::string& shown, bool by_data) {
    const std::string begin = by_data ? "<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/>"
                                        "<w:textInput/></w:ffData></w:fldChar>"
                                      : "<w:fldChar w:fldCharType=\"begin\"/>";
    return "<w:r>" + begin + "</w:r><w:r><w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">" + shown +
           "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  };
  const std::string blanks = "\u2002\u2002\u2002\u2002\u2002";
  for (const bool by_data : {false, true}) {
    SCOPED_TRACE(by_data);
    // The field ends the front; then it begins the back.
    auto doc = doc_of("<w:p><w:r><w:t xml:space=\"preserve\">氏名：</w:t></w:r>" + form(blanks, by_data) + "</w:p>" +
                      para("　　（署名）"));
    ASSERT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
    EXPECT_EQ(doc.paragraph(0).text(), "氏名：" + blanks + "（署名）");
    doc = doc_of(para("住所：　　") + "<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r>" + form(blanks, by_data) +
                 "<w:r><w:t>様</w:t></w:r></w:p>");
    ASSERT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
    EXPECT_EQ(doc.paragraph(0).text(), "住所：" + blanks + "様");
  }
  // Another field's blank result is trimmed as any text.
  auto page = doc_of("<w:p><w:r><w:t>頁</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>"
                     " PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t "
                     "xml:space=\"preserve\">  </w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
                     para("次"));
  ASSERT_TRUE(apply_candidate(page, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
  EXPECT_EQ(page.paragraph(0).text(), "頁次");
}

// The range markers of tracked custom XML stand between paragraphs as bookmarks do: they
// separate nothing, and move into the joined paragraph in their order.
TEST(Formatters, a_join_passes_over_the_range_markers_of_custom_xml) {
  for (const std::string kind : {"Ins", "Del", "MoveFrom", "MoveTo"}) {
    SCOPED_TRACE(kind);
    const std::string start = "<w:customXml" + kind + "RangeStart w:id=\"3\" w:author=\"x\"/>";
    const std::string end = "<w:customXml" + kind + "RangeEnd w:id=\"3\"/>";
    auto doc = doc_of(para("甲は乙に対し、") + start + end + para("次の事項を約する。"));
    ASSERT_TRUE(doc.adjacent_in_body(0));
    ASSERT_TRUE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
    ASSERT_EQ(doc.paragraph_count(), 1u);
    EXPECT_EQ(doc.paragraph(0).text(), "甲は乙に対し、次の事項を約する。");
    EXPECT_NE(doc.paragraph(0).xml().find(start + end), std::string::npos) << doc.paragraph(0).xml();
  }
}

TEST(Formatters, no_join_after_a_section_end_and_no_removal_of_a_list_number) {
  auto doc = doc_of(para("前の段落の途中で", "<w:sectPr/>") + para("後の段落") +
                    para("", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"));
  const std::string before = doc.paragraph(0).xml() + doc.paragraph(1).xml();
  // Paragraph 0 holds the section properties, and paragraph 2 has no text but does have a list
  // number. Both calls must return false and leave the document alone.
  EXPECT_FALSE(apply_candidate(doc, make(CandidateType::REMOVE_EXTRA_BREAK, 0)));
  EXPECT_FALSE(apply_candidate(doc, make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 2)));
  EXPECT_EQ(doc.paragraph_count(), 3u);
  EXPECT_EQ(doc.paragraph(0).xml() + doc.paragraph(1).xml(), before);
}

// A join across a page end (line, empty paragraph, line) and the removal of that empty
// paragraph: either one alone, or both in either order of the list.
TEST(FormattingEngine, a_join_across_a_page_end_takes_its_empty_paragraph_with_it) {
  const std::string body = para("本契約に定める業務を委託し、乙はこれを") + para("") + para("受託する。") + para("") +
                           para("第2条（委託料）");
  FormattingCandidate join("break:0", CandidateType::REMOVE_EXTRA_BREAK, 0, -1, "", "");
  join.data = core::BreakData{2, core::SharedText("本契約に定める業務を委託し、乙はこれを受託する。"),
                              core::SharedText("受託する。")};
  const FormattingCandidate empty = make(CandidateType::REMOVE_EMPTY_PARAGRAPH, 1);
  struct Row {
    const char* name;
    std::vector<FormattingCandidate> list;
    std::vector<std::string> texts;
  };
  const std::vector<std::string> joined = {"本契約に定める業務を委託し、乙はこれを受託する。", "", "第2条（委託料）"};
  const Row rows[] = {
      {"both", {join, empty}, joined},
      {"both, the removal listed first", {empty, join}, joined},
      {"the join alone", {join}, joined},
      {"the removal alone", {empty}, {"本契約に定める業務を委託し、乙はこれを", "受託する。", "", "第2条（委託料）"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto doc = doc_of(body);
    const FormattingResult r = apply_all(doc, row.list);
    EXPECT_EQ(r.failed, 0);
    std::vector<std::string> texts;
    for (const auto& p : doc.paragraphs()) texts.push_back(p.text());
    EXPECT_EQ(texts, row.texts);
  }
  // Something in the gap that is not blank, or a front that ends a section: nothing changes.
  for (const std::string& changed : {para("本契約に定める業務を委託し、乙はこれを") + "<w:p><w:r><w:drawing/></w:r></w:p>" +
                                         para("受託する。"),
                                     para("本契約に定める業務を委託し、乙はこれを", "<w:sectPr/>") + para("") +
                                         para("受託する。")}) {
    auto doc = doc_of(changed);
    const std::size_t before = doc.paragraph_count();
    EXPECT_FALSE(apply_candidate(doc, join));
    EXPECT_EQ(doc.paragraph_count(), before);
  }
}

TEST(FormattingEngine, a_long_chain_of_joins_ends_as_one_paragraph) {
  std::string body = para("前文である。");
  std::string expected;
  constexpr int LINES = 300;
  for (int i = 0; i < LINES; ++i) {
    const std::string line = "line" + std::to_string(i) + "：途中で改行された文 word" + std::to_string(i);
    body += para(line);
    // A line ends in an ASCII digit and the next starts with an ASCII letter, so each join adds
    // one blank: "word0 line1".
    expected += (i == 0 ? "" : " ") + line;
  }
  body += para("") + para("") + para("後文である。");
  auto doc = doc_of(body);
  std::vector<FormattingCandidate> list;
  // Indices refer to the starting body: 0 is the opening text, 1 to 300 the lines, 301 and 302
  // empty, 303 the closing text. Joins therefore run from 1 to 299.
  for (int i = 1; i < LINES; ++i) list.push_back(make(CandidateType::REMOVE_EXTRA_BREAK, i));
  list.push_back(make(CandidateType::REMOVE_EMPTY_PARAGRAPH, LINES + 2));
  const FormattingResult r = apply_all(doc, list);
  // 299 joins and one removal make 300, and 304 paragraphs less 300 leave 4.
  EXPECT_EQ(r.applied, LINES);
  EXPECT_EQ(r.failed, 0);
  ASSERT_EQ(doc.paragraph_count(), 4u);
  EXPECT_EQ(doc.paragraph(0).text(), "前文である。");
  EXPECT_TRUE(doc.paragraph(1).text() == expected);  // long: no dump of both texts
  EXPECT_EQ(doc.paragraph(2).text(), "");
  EXPECT_EQ(doc.paragraph(3).text(), "後文である。");
}

}  // namespace
}  // namespace pactline::formatting
