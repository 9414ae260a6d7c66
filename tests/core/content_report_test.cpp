/*
 * Builds small documents from XML fragments and checks the report on content that formatting
 * leaves alone, such as tables, text boxes, notes, tracked changes and comments. The helpers
 * produce paragraphs, cells and extra package parts, with_parts() zips them into a document, and
 * build_content_report() counts what it finds. The counts then feed the summary sentences and the
 * JSON form. A document with none of this content gives an empty report.
 */
#include <gtest/gtest.h>

#include "app/core/content_report.h"
#include "app/docx/document.h"
#include "tests/support/docx_builder.h"

namespace pactline::core {
namespace {

// The text goes into the XML unescaped, so it must not contain characters such as & or <.
std::string p(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
std::string tc(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }

// The minimal package plus further parts (headers, notes, comments).
docx::WordDocument with_parts(const std::string& body, std::vector<std::pair<std::string, std::string>> parts) {
  auto entries = testing::unzip(testing::docx_from_body(body));
  for (auto& part : parts) entries.push_back(std::move(part));
  return docx::WordDocument::from_bytes(testing::make_zip(entries));
}

// Only the w prefix is declared on the root, so the inner XML of such a part may not use others.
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
  // Each table holds six paragraphs: three in the first row, where one cell has two, two in the
  // second and an empty one in the third. The last row has a single cell, yet the table still
  // counts as two columns wide.
  const std::string table = "<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/></w:tblGrid>"
                            "<w:tr>" + tc(p("甲") + p("住所")) + tc(p("乙")) + "</w:tr>"
                            "<w:tr>" + tc(p("印")) + tc(p("印")) + "</w:tr>"
                            "<w:tr>" + tc(p("")) + "</w:tr></w:tbl>";
  // The text box sits in alternate content whose fallback repeats it: it counts once.
  const std::string textbox =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:txbxContent>" + p("枠内") +
      "</w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent>" + p("枠内") +
      "</w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  // One insertion and one deletion count as two changes, even though they share a paragraph.
  const std::string changed = "<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>追加</w:t></w:r></w:ins>"
                              "<w:del w:id=\"2\" w:author=\"A\"><w:r><w:delText>削除</w:delText></w:r></w:del></w:p>";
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
  ASSERT_EQ(inv.tables.size(), 2u);
  // Positions count body paragraphs only, not those inside tables. One paragraph precedes the
  // first table, then the text box paragraph and the changed one follow, which puts the second
  // table before index 3.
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
  // Both the order and the wording are fixed. The figures are sums: two tables of six paragraphs
  // give 12, and one header plus one footer give two places. Comment authors are listed once each,
  // in order of first appearance.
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

}  // namespace
}  // namespace pactline::core
