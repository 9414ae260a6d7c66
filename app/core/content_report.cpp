/*
 * Turns the inventory of a document's content into sentences for the user and into JSON.
 * build_content_report() fills the inventory from an open document or a path, and the other
 * methods only read it. to_json() includes the sentences of summary_lines(), so both outputs tell
 * the same story.
 */
#include "app/core/content_report.h"

#include "app/docx/document.h"

namespace pactline::core {

namespace {

std::string num(int n) { return std::to_string(n); }

}  // namespace

// Tests the same counts that open a sentence in summary_lines(). With counts of zero or more, this
// is true exactly when that list has no lines, so a new kind of content has to be added in both
// places.
bool ContentReport::empty() const {
  const auto& i = inventory;
  return i.tables.empty() && i.text_boxes == 0 && i.content_control_paragraphs == 0 && i.headers_with_text == 0 &&
         i.footers_with_text == 0 && i.footnotes == 0 && i.endnotes == 0 && i.tracked_changes == 0 && i.comments == 0;
}

std::vector<std::string> ContentReport::summary_lines() const {
  const auto& i = inventory;
  std::vector<std::string> lines;
  if (!i.tables.empty()) {
    // Paragraphs are summed over the tables: two tables with 4 and 6 paragraphs are reported as
    // 表2個、10段落.
    int paragraphs = 0;
    for (const auto& t : i.tables) paragraphs += t.paragraphs;
    lines.push_back("表の中の文章（表" + num(static_cast<int>(i.tables.size())) + "個、" + num(paragraphs) +
                    "段落）は整形の対象外です。");
  }
  if (i.text_boxes > 0) {
    lines.push_back("テキストボックスの中の文章（" + num(i.text_boxes) + "個、" + num(i.text_box_paragraphs) +
                    "段落）は整形の対象外です。");
  }
  if (i.content_control_paragraphs > 0) {
    lines.push_back("コンテンツコントロールの中の文章（" + num(i.content_control_paragraphs) +
                    "段落）は整形の対象外です。");
  }
  // Headers and footers share one sentence and one number, so 2 headers and 1 footer with text
  // give 3か所.
  if (i.headers_with_text + i.footers_with_text > 0) {
    lines.push_back("ヘッダー・フッターの文章（" + num(i.headers_with_text + i.footers_with_text) +
                    "か所）は整形の対象外です。");
  }
  if (i.footnotes + i.endnotes > 0) {
    lines.push_back("脚注・文末脚注（" + num(i.footnotes + i.endnotes) + "件）は整形の対象外です。");
  }
  if (i.tracked_changes > 0) {
    lines.push_back("変更履歴（" + num(i.tracked_changes) + "か所）が残っています。整形後もそのまま残ります。");
  }
  if (i.comments > 0) {
    // The authors are joined with 、 and follow the count after a ：. Without authors the colon is
    // left out too, so the brackets hold just the count.
    std::string who;
    for (std::size_t k = 0; k < i.comment_authors.size(); ++k) who += (k ? "、" : "") + i.comment_authors[k];
    lines.push_back("コメント（" + num(i.comments) + "件" + (who.empty() ? "" : "：" + who) +
                    "）が付いています。整形後もそのまま残ります。");
  }
  return lines;
}

nlohmann::ordered_json ContentReport::to_json() const {
  const auto& i = inventory;
  // Made an array explicitly, so that a document without tables gives [] and not null.
  nlohmann::ordered_json tables = nlohmann::ordered_json::array();
  for (const auto& t : i.tables) {
    tables.push_back({{"before_paragraph", t.before_paragraph},
                      {"rows", t.rows},
                      {"columns", t.columns},
                      {"paragraphs", t.paragraphs}});
  }
  return {{"tables", tables},
          {"text_boxes", {{"count", i.text_boxes}, {"paragraphs", i.text_box_paragraphs}}},
          {"content_control_paragraphs", i.content_control_paragraphs},
          {"headers_with_text", i.headers_with_text},
          {"footers_with_text", i.footers_with_text},
          {"footnotes", i.footnotes},
          {"endnotes", i.endnotes},
          {"tracked_changes", i.tracked_changes},
          {"comments", {{"count", i.comments}, {"authors", i.comment_authors}}},
          {"messages", summary_lines()}};
}

ContentReport build_content_report(const docx::WordDocument& document) {
  return ContentReport{docx::read_content_inventory(document)};
}

// The document opened here is a temporary that lives until the inner call has returned.
ContentReport build_content_report(const std::string& path) {
  return build_content_report(docx::WordDocument::open(path));
}

std::string table_placeholder_text(const docx::TableInfo& table) {
  return "［表 " + num(table.rows) + "行×" + num(table.columns) + "列：整形の対象外］";
}

}  // namespace pactline::core
