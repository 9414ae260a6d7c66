// Numbering and outline through paragraph styles, body adjacency across range
// markers, and joins that keep those markers.
#include "app/docx/document.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/docx/docx_error.h"
#include "app/docx/wml.h"
#include "tests/support/docx_builder.h"

namespace pactline::docx {
namespace {

// Raw format adds no indentation or line breaks, so the result can be compared as an exact string.
std::string xml_of(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// An empty `style` drops the pStyle element altogether, leaving `extra_ppr` alone; with both empty
// the paragraph has an empty pPr. The paragraph then falls under the default style, if the
// document has one.
std::string p_styled(std::string_view style, std::string_view extra_ppr = "") {
  std::string ppr = "<w:pStyle w:val=\"" + std::string(style) + "\"/>" + std::string(extra_ppr);
  if (style.empty()) ppr = extra_ppr;
  return "<w:p><w:pPr>" + ppr + "</w:pPr><w:r><w:t>本文</w:t></w:r></w:p>";
}

TEST(StyleSheet, numbering_and_outline_follow_based_on_with_a_step_limit) {
  std::string chain;
  // Each style c0, c1, ... is based on the next and sets nothing itself. Only the last one,
  // c(MAX_STYLE_CHAIN + 2), has an outline level, so a lookup finds it only by walking the links.
  for (int i = 0; i < MAX_STYLE_CHAIN + 2; ++i) {
    chain += "<w:style w:type=\"paragraph\" w:styleId=\"c" + std::to_string(i) + "\"><w:basedOn w:val=\"c" +
             std::to_string(i + 1) + "\"/></w:style>";
  }
  chain += "<w:style w:type=\"paragraph\" w:styleId=\"c" + std::to_string(MAX_STYLE_CHAIN + 2) +
           "\"><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";
  // ListChild inherits a list, Unlisted overrides the inherited one with numId 0, and Loop and
  // Loop2 are based on each other, so a walk without a limit would not end.
  const auto sheet = StyleSheet::parse(
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
      "<w:style w:type=\"paragraph\" w:styleId=\"List\"><w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListChild\"><w:basedOn w:val=\"List\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Unlisted\"><w:basedOn w:val=\"List\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop2\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Loop2\"><w:basedOn w:val=\"Loop\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Char\"><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>" +
      chain + "</w:styles>");
  EXPECT_EQ(sheet.default_paragraph_style(), "Normal");
  EXPECT_EQ(sheet.num_id("ListChild"), 4);
  // An explicit 0 comes back as 0, not as nullopt: it ends the search before List's 4 is reached,
  // and callers can tell "switched off" from "never set".
  EXPECT_EQ(sheet.num_id("Unlisted"), 0);
  EXPECT_EQ(sheet.outline_level("Unlisted"), 1);
  EXPECT_EQ(sheet.num_id("Normal"), std::nullopt);
  EXPECT_EQ(sheet.outline_level("Loop"), std::nullopt);
  EXPECT_EQ(sheet.outline_level("Char"), std::nullopt);  // character styles give no outline
  // c2 is exactly MAX_STYLE_CHAIN links from the style with the level, which is already too far.
  // With a limit of 10 that would be c2 to c12. The next check starts two links away and succeeds.
  EXPECT_EQ(sheet.outline_level("c2"), std::nullopt);     // too many steps away
  EXPECT_EQ(sheet.outline_level("c" + std::to_string(MAX_STYLE_CHAIN)), 0);
  // Malformed XML does not throw; the sheet simply answers as if it had no such style.
  EXPECT_EQ(StyleSheet::parse("<not xml").num_id("List"), std::nullopt);
}

TEST(WordDocument, structure_of_paragraphs_own_settings_before_style) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListNumber\"><w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListChild\"><w:basedOn w:val=\"ListNumber\"/></w:style>";
  struct Row {
    const char* name;
    std::string paragraph;
    bool numbered;
    bool heading;
  };
  // Outline levels 0 to 8 make a heading and 9 means body text, so an own 9 cancels Heading1's 0.
  // An own numId wins over the style, 0 included. A numPr with only ilvl names no list, so
  // ListChild still gets numId 3 from ListNumber.
  const Row rows[] = {
      {"plain", p_styled(""), false, false},
      {"own number", p_styled("", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>"), true, false},
      {"own number 0", p_styled("", "<w:numPr><w:numId w:val=\"0\"/></w:numPr>"), false, false},
      {"own outline", p_styled("", "<w:outlineLvl w:val=\"8\"/>"), false, true},
      {"body text level", p_styled("", "<w:outlineLvl w:val=\"9\"/>"), false, false},
      {"heading style", p_styled("Heading1"), false, true},
      {"heading style, own body level", p_styled("Heading1", "<w:outlineLvl w:val=\"9\"/>"), false, false},
      {"list style through basedOn", p_styled("ListChild"), true, false},
      {"list style switched off", p_styled("ListChild", "<w:numPr><w:numId w:val=\"0\"/></w:numPr>"), false, false},
      {"level only keeps the style's list", p_styled("ListChild", "<w:numPr><w:ilvl w:val=\"1\"/></w:numPr>"), true,
       false},
      {"unknown style", p_styled("Missing"), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto doc = WordDocument::from_bytes(testing::docx_with_styles(row.paragraph, styles));
    EXPECT_EQ(doc.structure(0).numbered, row.numbered);
    EXPECT_EQ(doc.structure(0).heading, row.heading);
  }
  // Without a styles part only the paragraph's own settings count.
  const auto bare = WordDocument::from_bytes(testing::docx_from_body(p_styled("Heading1")));
  EXPECT_FALSE(bare.structure(0).heading);
  // Index 5 is past the only paragraph: the answer is a plain "not numbered", without an
  // exception.
  EXPECT_FALSE(bare.structure(5).numbered);
}

TEST(WordDocument, range_markers_do_not_separate_and_a_join_keeps_them_in_order) {
  // Four paragraphs count here: 前の, 後ろ, 三 and the empty last one. The one inside the content
  // control has no index, though the control still separates its neighbours.
  auto doc = WordDocument::from_bytes(testing::docx_from_body(
      "<w:p w14:paraId=\"00000001\"><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>前の</w:t></w:r></w:p>"
      "<w:bookmarkEnd w:id=\"1\"/> <w:commentRangeEnd w:id=\"2\"/><w:proofErr w:type=\"gramEnd\"/>"
      "<w:p w14:paraId=\"00000002\"><w:pPr><w:jc w:val=\"right\"/><w:sectPr/></w:pPr><w:r><w:t>後ろ</w:t></w:r></w:p>"
      "<w:permStart w:id=\"3\"/><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
      "<w:p><w:r><w:t>三</w:t></w:r></w:p><w:tbl/><w:p/>"));
  EXPECT_TRUE(doc.adjacent_in_body(0));
  EXPECT_FALSE(doc.adjacent_in_body(1));  // a block content control stands between
  EXPECT_FALSE(doc.adjacent_in_body(2));  // a table

  doc.move_content_and_remove_next(0);
  ASSERT_EQ(doc.paragraph_count(), 3u);
  // The first paragraph keeps its own paraId and alignment, and the second one's jc is dropped.
  // Its sectPr moves over, because the section break must stay at the end of the joined text. The
  // markers land between the two runs, where they stood before.
  EXPECT_EQ(xml_of(doc.paragraph(0).element()),
            "<w:p w14:paraId=\"00000001\"><w:pPr><w:jc w:val=\"both\"/><w:sectPr/></w:pPr><w:r><w:t>前の</w:t></w:r>"
            "<w:bookmarkEnd w:id=\"1\"/><w:commentRangeEnd w:id=\"2\"/><w:proofErr w:type=\"gramEnd\"/>"
            "<w:r><w:t>後ろ</w:t></w:r></w:p>");
  // The joined paragraph now ends a section: nothing may be joined onto it, nor across a block.
  EXPECT_THROW(doc.move_content_and_remove_next(0), DocxError);
  // Here the table stands between 三 and the last paragraph. The count checked next shows that the
  // refused joins removed nothing.
  EXPECT_THROW(doc.move_content_and_remove_next(1), DocxError);
  EXPECT_EQ(doc.paragraph_count(), 3u);
  EXPECT_EQ(WordDocument::from_bytes(doc.to_bytes()).paragraph(0).text(), "前の後ろ");
}

TEST(WordDocument, removals_in_any_order_keep_indices_in_step) {
  std::string body;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    body += "<w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r></w:p>";
    expected.push_back(std::to_string(i));
  }
  // `expected` is a plain list that undergoes the same operations as the document, so an index
  // that has drifted shows up as a difference in the texts.
  auto doc = WordDocument::from_bytes(testing::docx_from_body(body));
  // Backwards, forwards, jumps and joins mixed.
  for (std::size_t index : {30u, 29u, 12u, 12u, 35u, 0u, 20u, 5u, 6u, 30u}) {
    SCOPED_TRACE(index);
    // Indices refer to the list as it is at that moment: 12 twice removes "12" and then "13". 35
    // and the final 30 each hit the last paragraph, and 0 the first.
    doc.remove_paragraph(index);
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
    std::vector<std::string> texts;
    for (const Paragraph& p : doc.paragraphs()) texts.push_back(p.text());
    // Compared after each removal, and fatal, so the trace names the first index that went wrong.
    ASSERT_EQ(texts, expected);
  }
  for (std::size_t index : {20u, 3u, 3u, 25u}) {
    // Thirty paragraphs are left at this point. Joining at 3 twice lets one paragraph take in two
    // followers: "4" becomes "45", then "457". The join at 25 takes in the last paragraph.
    doc.move_content_and_remove_next(index);
    // The text must be appended before the erase, which would otherwise take the follower away
    // first.
    expected[index] += expected[index + 1];
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  }
  std::vector<std::string> texts;
  // Read one index at a time here, where the removals above went through paragraphs(), so both
  // ways of access are held against the list.
  for (std::size_t i = 0; i < doc.paragraph_count(); ++i) texts.push_back(doc.paragraph(i).text());
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace pactline::docx
