#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/docx/node_visitor.h"

namespace pugi {
class xml_node;
}

// The wording of a document as the wording check compares it: the non-white-space
// characters of the character data of every text element (w:t, w:delText), in order.
namespace pactline::docx {

struct Wording {
  std::string text;  // UTF-8; a byte that starts no character reads as U+FFFD
  std::size_t chars = 0;
  // Parts that could not be read (damaged, not well-formed), in name order: their text is
  // not in `text`.
  std::vector<std::string> unreadable;
};

// Appends the wording of the tree under `root`.
void append_wording(const pugi::xml_node& root, Wording& out);

// The wording of a main part read while the document is opened, from the walk the open
// makes of the whole tree anyway: what append_wording gives for that tree.
class OpenedPartWording final : public NodeVisitor {
 public:
  void begin(std::size_t part_bytes) override;
  void visit(const pugi::xml_node& node, int depth) override;
  Wording take() { return std::move(out_); }

 private:
  Wording out_;
  int text_depth_ = -1;  // depth of the text element being read, -1 outside one
};

// Appends the wording of a part read straight from its bytes, without building a tree:
// the same characters the tree would give. Returns false, with `out` as it was, for
// anything beyond the plain form the program itself writes (another encoding, a document
// type declaration, an unknown or unusual reference, a malformed tag, a null byte): the
// caller then parses the part.
bool scan_wording(std::string_view xml, Wording& out);

class Package;
class WordDocument;

// The wording of every word/ part of the package, the parts in name order, each part in
// document order. A part is read straight from its bytes, and parsed only when they hold
// more than the plain form.
Wording package_wording(const Package& package);
// The wording of a document already parsed, its main part read from its tree.
Wording document_wording(const WordDocument& source);
// The same with the main part's wording read already (at the open).
Wording document_wording(const WordDocument& source, Wording main_part);

}  // namespace pactline::docx
