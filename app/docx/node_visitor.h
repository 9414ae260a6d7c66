#pragma once

#include <cstddef>

#include "app/docx/node_ref.h"

namespace pactline::docx {

// Sees every node of the main part's tree once, in document order, during the walk the
// open makes of the whole tree anyway (its depth check): a caller that would read the whole
// source tree itself (the wording check) reads it there instead of walking it a second time.
// What it saw counts only when the open succeeds.
class NodeVisitor {
 public:
  virtual ~NodeVisitor() = default;
  // Before the walk: the size in bytes of the main part.
  virtual void begin(std::size_t part_bytes) = 0;
  // `depth`: 0 for the children of the document node, as the XML library counts.
  virtual void visit(const pugi::xml_node& node, int depth) = 0;
};

}  // namespace pactline::docx
