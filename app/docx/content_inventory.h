#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pactline::docx {

class WordDocument;

// A table among the body's own children.
struct TableInfo {
  std::size_t before_paragraph = 0;  // how many top-level paragraphs precede it
  int rows = 0;
  int columns = 0;
  int paragraphs = 0;  // every paragraph inside it, nested tables included
};

// What a document holds besides its top-level body paragraphs: content that the
// paragraph-based analysis and formatting neither see nor touch.
struct ContentInventory {
  std::vector<TableInfo> tables;
  int text_boxes = 0;
  int text_box_paragraphs = 0;
  int content_control_paragraphs = 0;  // paragraphs inside block-level content controls of the body
  int headers_with_text = 0;
  int footers_with_text = 0;
  int footnotes = 0;
  int endnotes = 0;
  int tracked_changes = 0;  // insertions, deletions and moves in the body
  int comments = 0;
  std::vector<std::string> comment_authors;  // distinct, in order of first appearance
};

// Reads the inventory; parts that are missing or unreadable count as empty.
ContentInventory read_content_inventory(const WordDocument& document);

}  // namespace pactline::docx
