#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/docx/node_visitor.h"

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

// The body's share of the inventory (tables, text boxes, content controls, tracked changes),
// read on the walk the open makes of the whole main part instead of on walks of its own.
// What it read counts only when the open succeeds.
class BodyInventoryReader final : public NodeVisitor {
 public:
  BodyInventoryReader();
  ~BodyInventoryReader() override;
  void begin(std::size_t part_bytes) override;
  void visit(const pugi::xml_node& node, int depth) override;
  ContentInventory take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The inventory of `document` with the body's share as a BodyInventoryReader took it at the
// open: what read_content_inventory gives, without walking the body again.
ContentInventory read_content_inventory(const WordDocument& document, ContentInventory body);

}  // namespace pactline::docx
