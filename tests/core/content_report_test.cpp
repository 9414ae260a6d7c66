/*
 * Checks the inventory of document content that formatting leaves alone, such as tables, text
 * boxes and notes, and the summary lines and JSON made from it. Small helpers wrap text in
 * WordprocessingML strings, which become a zip package in memory and are then opened as a
 * document. build_content_report counts from the opened document. The last test also collects the
 * body counts during opening, through a reader handed to from_bytes, and requires the same JSON
 * from both ways.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/core/content_report.h"
#include "app/docx/content_inventory.h"
#include "app/docx/document.h"
#include "tests/support/docx_builder.h"

namespace pactline::core {
namespace {

// The text goes into the XML unescaped, so a caller must not pass ampersands or angle brackets.
std::string p(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// An empty inner string gives a cell without any paragraph, which the nested table below relies
// on.
std::string tc(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }

// The minimal package plus further parts (headers, notes, comments).
docx::WordDocument with_parts(const std::string& body, std::vector<std::pair<std::string, std::string>> parts) {
  // Parts are appended as plain zip entries; no relationship or content type is added here for
  // them. A part named like an entry of the minimal package would stand beside it, not replace it.
  auto entries = testing::unzip(testing::docx_from_body(body));
  for (auto& part : parts) entries.push_back(std::move(part));
  return docx::WordDocument::from_bytes(testing::make_zip(entries));
}

// The root is passed without its prefix. Only the w prefix is declared, so inner content with
// another prefix has to declare it itself.
std::string part(const std::string& root, const std::string& inner) {
  return std::string("<?xml version=\"1.0\"?><w:") + root + " xmlns:w=\"" + testing::W_NS + "\">" + inner + "</w:" +
         root + ">";
}

TEST(ContentReport, plain_paragraphs_leave_nothing_to_report) {
  const ContentReport r = build_content_report(with_parts(p("本文") + p("第1条"), {}));
  EXPECT_TRUE(r.empty());
  EXPECT_TRUE(r.summary_lines().empty());
}

TEST(ContentReport, tables_text_boxes_notes_changes_comments_and_headers) {
  // Six paragraphs: three in the first row, because one cell holds two, two in the second and one
  // in the third. The third row has a single cell and an empty paragraph, so a short row must not
  // lower the column count and an empty paragraph still counts.
  const std::string table = "<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/></w:tblGrid>"
                            "<w:tr>" + tc(p("甲") + p("住所")) + tc(p("乙")) + "</w:tr>"
                            "<w:tr>" + tc(p("印")) + tc(p("印")) + "</w:tr>"
                            "<w:tr>" + tc(p("")) + "</w:tr></w:tbl>";
  // The text box sits in alternate content whose fallback repeats it: it counts once.
  const std::string textbox =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:txbxContent>" + p("枠内") +
      "</w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent>" + p("枠内") +
      "</w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  // One insertion and one deletion in the same paragraph make two tracked changes.
  const std::string changed = "<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>追加</w:t></w:r></w:ins>"
                              "<w:del w:id=\"2\" w:author=\"A\"><w:r><w:delText>削除</w:delText></w:r></w:del></w:p>";
  // The second header holds just a blank and the separator footnote carries a type, so neither may
  // be counted. Three comments come from two authors, one of them named twice.
  const auto doc = with_parts(
      p("前文") + table + textbox + changed + table,
      {{"word/header1.xml", part("hdr", p("社外秘"))},
       {"word/header2.xml", part("hdr", p(" "))},
       {"word/footer1.xml", part("ftr", p("1"))},
       {"word/footnotes.xml", part("footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"/>"
                                                "<w:footnote w:id=\"1\">" + p("注") + "</w:footnote>")},
       {"word/comments.xml", part("comments", "<w:comment w:id=\"0\" w:author=\"山田\"/>"
                                               "<w:comment w:id=\"1\" w:author=\"佐藤\"/>"
                                               "<w:comment w:id=\"2\" w:author=\"山田\"/>")}});
  const ContentReport r = build_content_report(doc);
  const auto& inv = r.inventory;
  // The lines below index both tables, so a wrong count has to stop the test here.
  ASSERT_EQ(inv.tables.size(), 2u);
  // This is the number of top-level paragraphs ahead of the table. One stands before the first;
  // the opening text, the text box paragraph and the changed paragraph stand before the second,
  // while paragraphs inside the first table add nothing.
  EXPECT_EQ(inv.tables[0].before_paragraph, 1u);
  EXPECT_EQ(inv.tables[1].before_paragraph, 3u);
  EXPECT_EQ(inv.tables[0].rows, 3);
  EXPECT_EQ(inv.tables[0].columns, 2);
  EXPECT_EQ(inv.tables[0].paragraphs, 6);
  EXPECT_EQ(table_placeholder_text(inv.tables[0]), "［表 3行×2列：整形の対象外］");
  EXPECT_EQ(inv.text_boxes, 1);
  EXPECT_EQ(inv.tracked_changes, 2);
  EXPECT_EQ(inv.headers_with_text, 1);
  EXPECT_EQ(inv.footers_with_text, 1);
  EXPECT_EQ(inv.footnotes, 1);
  EXPECT_EQ(inv.comments, 3);
  // The lines join several counts: 2 tables of 6 paragraphs give 12, and one header plus one
  // footer give 2 places. Authors appear once each, in order of first comment.
  EXPECT_EQ(r.summary_lines(), (std::vector<std::string>{
                                   "表の中の文章（表2個、12段落）は整形の対象外です。",
                                   "テキストボックスの中の文章（1個、1段落）は整形の対象外です。",
                                   "ヘッダー・フッターの文章（2か所）は整形の対象外です。",
                                   "脚注・文末脚注（1件）は整形の対象外です。",
                                   "変更履歴（2か所）が残っています。整形後もそのまま残ります。",
                                   "コメント（3件：山田、佐藤）が付いています。整形後もそのまま残ります。",
                               }));
  const auto json = r.to_json();
  EXPECT_EQ(json["tables"][1]["before_paragraph"], 3);
  EXPECT_EQ(json["comments"]["authors"].size(), 2u);
}

// The body's share of the inventory, read on the open's walk of the tree and on a walk of its
// own, on bodies that put each count to the test.
TEST(ContentReport, body_counts_on_the_open_walk_and_on_a_walk_of_their_own) {
  const std::string box = "<w:txbxContent>" + p("枠内") + "</w:txbxContent>";
  // Four paragraphs, the inner table's one included, but two rows, since the inner row is not the
  // outer table's. There is no grid, so the three columns come from the cells of the longer row.
  const std::string nested_table = "<w:tbl><w:tr>" + tc(p("外") + "<w:tbl><w:tr>" + tc(p("内")) + "</w:tr></w:tbl>") +
                                   tc("") + tc(p("右")) + "</w:tr><w:tr>" + tc(p("下")) + "</w:tr></w:tbl>";
  struct Case {
    const char* name;
    std::string body;
    const char* counts;  // the report's JSON up to its messages
  };
  // In the second case the alternate content gives one box with one paragraph; the outer box then
  // gives two, its own and the inner box's, and the inner box one more: 3 boxes, 4 paragraphs. In
  // the third, the box inside the insertion is skipped, and two changes in the first paragraph
  // plus three in the second make 5. The content control reports 1 + 4 paragraphs and no table of
  // its own.
  const std::vector<Case> cases = {
      {"tables with and without a grid, nested",
       "<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid><w:tr>" + tc(p("甲")) + "</w:tr></w:tbl>" +
           p("間") + nested_table,
       R"({"tables":[{"before_paragraph":0,"rows":1,"columns":3,"paragraphs":1},)"
       R"({"before_paragraph":1,"rows":2,"columns":3,"paragraphs":4}],"text_boxes":{"count":0,"paragraphs":0},)"
       R"("content_control_paragraphs":0,"headers_with_text":0,"footers_with_text":0,"footnotes":0,"endnotes":0,)"
       R"("tracked_changes":0,)"},
      // The fallback repeats its choice; a box in a box counts its paragraphs for each.
      {"a text box in alternate content, a box in a box",
       "<w:p><w:r><mc:AlternateContent><mc:Choice>" + box + "</mc:Choice><mc:Fallback>" + box +
           "</mc:Fallback></mc:AlternateContent></w:r></w:p><w:p><w:r><w:txbxContent>" + p("外") + box +
           "</w:txbxContent></w:r></w:p>",
       R"({"tables":[],"text_boxes":{"count":3,"paragraphs":4},"content_control_paragraphs":0,)"
       R"("headers_with_text":0,"footers_with_text":0,"footnotes":0,"endnotes":0,"tracked_changes":0,)"},
      // A change counts as a whole: what it holds is not counted again.
      {"changes, a text box inside one, a change inside a text box",
       "<w:p><w:ins><w:r><w:txbxContent>" + p("挿入枠") + "</w:txbxContent></w:r></w:ins><w:del/></w:p>"
       "<w:p><w:r><w:txbxContent><w:ins>" + p("枠内挿入") + "</w:ins></w:txbxContent></w:r><w:moveFrom/><w:moveTo/></w:p>",
       R"({"tables":[],"text_boxes":{"count":1,"paragraphs":1},"content_control_paragraphs":0,)"
       R"("headers_with_text":0,"footers_with_text":0,"footnotes":0,"endnotes":0,"tracked_changes":5,)"},
      {"a content control holding paragraphs and a table",
       "<w:sdt><w:sdtContent>" + p("一") + nested_table + "</w:sdtContent></w:sdt>" + p("後"),
       R"({"tables":[],"text_boxes":{"count":0,"paragraphs":0},"content_control_paragraphs":5,)"
       R"("headers_with_text":0,"footers_with_text":0,"footnotes":0,"endnotes":0,"tracked_changes":0,)"},
      {"fallbacks at the top and in a table",
       "<mc:Fallback>" + p("影") + "</mc:Fallback><w:tbl><w:tr>" + tc(p("表") + "<mc:Fallback>" + p("影") +
           "</mc:Fallback>") + "</w:tr></w:tbl>",
       R"({"tables":[{"before_paragraph":0,"rows":1,"columns":1,"paragraphs":1}],"text_boxes":{"count":0,)"
       R"("paragraphs":0},"content_control_paragraphs":0,"headers_with_text":0,"footers_with_text":0,"footnotes":0,)"
       R"("endnotes":0,"tracked_changes":0,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh reader for each case keeps counts of one body out of the next.
    docx::BodyInventoryReader reader;
    const auto doc = docx::WordDocument::from_bytes(testing::docx_from_body(c.body), &reader);
    // The reader is filled while from_bytes runs, so take() may be called only after the document
    // is open.
    const std::string read_at_open = ContentReport{docx::read_content_inventory(doc, reader.take())}.to_json().dump();
    // Cuts the JSON just before the comments key, which leaves the trailing comma in the expected
    // strings. Were the key absent, the whole text would be compared and the check would fail.
    EXPECT_EQ(read_at_open.substr(0, read_at_open.find("\"comments\"")), c.counts);
    // Here the whole JSON is compared, with comments and messages, against a report built without
    // the reader.
    EXPECT_EQ(read_at_open, build_content_report(doc).to_json().dump());
  }
}

}  // namespace
}  // namespace pactline::core
