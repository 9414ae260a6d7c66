/*
 * Copies the paragraph styles of a style sheet's XML into a map once, then answers lookups by
 * following basedOn links through that map. The parsed tree dies with parse(), so the map holds
 * only its own strings and numbers. Both lookups go through resolve() and differ only in the field
 * they pass to it.
 */
#include "app/docx/styles.h"

#include <pugixml.hpp>

#include "app/docx/wml.h"
#include "app/docx/xml_parse.h"

namespace pactline::docx {

StyleSheet StyleSheet::parse(std::string xml) {
  StyleSheet sheet;
  pugi::xml_document doc;
  if (!parse_in_place(doc, xml, pugi::parse_default)) return sheet;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_doctype) return sheet;
  }
  const pugi::xml_node root = doc.document_element();
  const auto prefixes = find_wml_prefixes(root);
  if (!prefixes) return sheet;
  const Wml wml(prefixes->first, prefixes->second);
  if (!wml.is(root, "styles")) return sheet;
  for (pugi::xml_node s = root.first_child(); s; s = s.next_sibling()) {
    // A style without a type attribute counts as a paragraph style.
    if (!wml.is(s, "style") || wml.attr_value(s, "type").value_or("paragraph") != "paragraph") continue;
    const auto id = wml.attr_value(s, "styleId");
    if (!id || sheet.styles_.count(*id)) continue;  // the first definition of an id wins
    Style style;
    if (const auto based = wml.attr_value(wml.child(s, "basedOn"), "val")) style.based_on = *based;
    const pugi::xml_node ppr = wml.child(s, "pPr");
    if (const pugi::xml_node num_id = wml.child(wml.child(ppr, "numPr"), "numId")) {
      // A val that is no integer leaves the field absent, so a lookup goes on to the parent style;
      // 0 is a value and stops it.
      style.num_id = wml.attr_int(num_id, "val");
    }
    if (const pugi::xml_node outline = wml.child(ppr, "outlineLvl")) style.outline_level = wml.attr_int(outline, "val");
    const auto is_default = wml.attr_value(s, "default");
    if (sheet.default_id_.empty() && is_default && (*is_default == "1" || *is_default == "true" || *is_default == "on")) {
      sheet.default_id_ = *id;
    }
    sheet.styles_.emplace(*id, std::move(style));
  }
  return sheet;
}

template <typename Field>
std::optional<std::int64_t> StyleSheet::resolve(std::string_view style_id, Field field) const {
  std::string id(style_id);
  // Style A based on B based on A, with neither setting the field, takes 32 lookups and then comes
  // back absent.
  for (int step = 0; step < MAX_STYLE_CHAIN && !id.empty(); ++step) {
    const auto it = styles_.find(id);
    if (it == styles_.end()) return std::nullopt;
    if (const auto& value = it->second.*field) return value;
    id = it->second.based_on;
  }
  return std::nullopt;
}

std::optional<std::int64_t> StyleSheet::num_id(std::string_view style_id) const {
  return resolve(style_id, &Style::num_id);
}

std::optional<std::int64_t> StyleSheet::outline_level(std::string_view style_id) const {
  return resolve(style_id, &Style::outline_level);
}

}  // namespace pactline::docx
