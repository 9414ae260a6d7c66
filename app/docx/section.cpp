/*
 * Reads the page margins of one section from its pgMar child and turns twips into EMU; a missing
 * or non-integer value stays absent.
 */
#include "app/docx/section.h"

#include "app/docx/wml.h"

namespace pactline::docx {

pugi::xml_node Section::element() const { return node_; }

Margins Section::margins() const {
  Margins m;
  if (!*this) return m;
  const pugi::xml_node pg_mar = wml_->child(node_, "pgMar");
  auto emu = [&](const char* local) { return twips_to_emu(wml_->attr_int(pg_mar, local)); };
  m.top = emu("top");
  m.bottom = emu("bottom");
  m.left = emu("left");
  m.right = emu("right");
  return m;
}

}  // namespace pactline::docx
