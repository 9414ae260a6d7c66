#include "app/docx/reading_order.h"

#include <pugixml.hpp>

#include "app/docx/document.h"
#include "app/docx/wml.h"

namespace pactline::docx {

std::vector<std::uint32_t> reading_numbers(const WordDocument& document) {
  std::vector<std::uint32_t> number;
  number.reserve(document.paragraph_count());
  const Wml& wml = document.wml();
  // A body paragraph counts one, anything else (a table, a content control) as many as the
  // paragraphs inside it.
  std::uint32_t seen = 0;
  for (pugi::xml_node c = document.body_node().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (wml.is(c, "p")) {
      number.push_back(++seen);
      continue;
    }
    for (pugi::xml_node n = c.first_child(); n && n != c;) {
      const bool paragraph = n.type() == pugi::node_element && wml.is(n, "p");
      if (paragraph) ++seen;
      if (!paragraph && n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n != c && !n.next_sibling()) n = n.parent();
      if (n != c) n = n.next_sibling();
    }
  }
  return number;
}

}  // namespace pactline::docx
