#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "app/docx/node_ref.h"

// Element and attribute names of the WordprocessingML main namespace under the
// prefix the document actually binds to it (usually "w", but not always).
namespace pactline::docx {

inline constexpr const char* WML_TRANSITIONAL = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* WML_STRICT = "http://purl.oclc.org/ooxml/wordprocessingml/main";

class Wml {
 public:
  Wml(std::string element_prefix, std::string attribute_prefix)
      : element_prefix_(std::move(element_prefix)), attribute_prefix_(std::move(attribute_prefix)) {}

  // True when `node` is the main-namespace element `local`.
  bool is(pugi::xml_node node, std::string_view local) const;
  // Local name of a main-namespace element, or "" for anything else.
  std::string_view local_name(pugi::xml_node node) const;
  std::string element(std::string_view local) const;
  std::string attribute(std::string_view local) const;

  pugi::xml_node child(pugi::xml_node parent, std::string_view local) const;
  pugi::xml_attribute attr(pugi::xml_node node, std::string_view local) const;
  std::optional<std::string> attr_value(pugi::xml_node node, std::string_view local) const;
  // Whole number in an attribute; absent when missing or not a plain integer.
  std::optional<std::int64_t> attr_int(pugi::xml_node node, std::string_view local) const;
  void set_attr(pugi::xml_node node, std::string_view local, std::string_view value) const;
  void remove_attr(pugi::xml_node node, std::string_view local) const;

  // Properties child (w:pPr / w:rPr), created as the first child when missing.
  pugi::xml_node properties(pugi::xml_node owner, std::string_view local) const;
  // A child of w:pPr or w:rPr, created in its schema position when missing.
  pugi::xml_node property(pugi::xml_node props, std::string_view local) const;
  // Whether a property list holds text (a run, a paragraph or a text element inside it, as a
  // damaged file may have): copying or splitting what it belongs to would copy that text.
  bool holds_text(pugi::xml_node props) const;

  // Set by every change, so that an untouched part is saved byte for byte.
  void mark_modified() { modified_ = true; }
  bool modified() const { return modified_; }

 private:
  // The rest of an element's name after the main-namespace prefix; null when it has another.
  const char* past_prefix(const char* name) const;

  std::string element_prefix_;    // "w:" or ""
  std::string attribute_prefix_;  // "w:" or ""
  bool modified_ = false;
};

std::optional<std::int64_t> parse_int(std::string_view s);
// The element prefix ("w:" or "") bound to the main namespace on `root`, and the
// prefix that attributes of that namespace use; absent when the root does not
// bind the namespace to its own prefix.
std::optional<std::pair<std::string, std::string>> find_wml_prefixes(pugi::xml_node root);
// Twips (twentieths of a point) as EMU; absent for values no page could hold,
// so that a hostile number cannot overflow.
std::optional<std::int64_t> twips_to_emu(std::optional<std::int64_t> twips);

// Appends `text` to `run` as w:t / w:tab / w:br children, before `before` (or at the end).
void write_text_nodes(pugi::xml_node run, const Wml& wml, std::string_view text, pugi::xml_node before = {});

namespace wml_detail {
// Whether the rest of a name, up to its NUL, is `local`; reads no further than the first
// character that differs.
inline bool spells(const char* rest, std::string_view local) {
  for (const char c : local) {
    if (*rest++ != c) return false;
  }
  return *rest == '\0';
}
}  // namespace wml_detail

inline const char* Wml::past_prefix(const char* name) const {
  const char* p = element_prefix_.data();
  const char* const end = p + element_prefix_.size();
  while (p != end) {
    if (*name++ != *p++) return nullptr;  // stops at the terminating NUL, which no prefix holds
  }
  return name;
}

// In the header, as the readers call it for nearly every node they visit. Most of those are
// other elements: the name settles them at its first differing character, and the type is
// read only for a name that fits.
inline bool Wml::is(pugi::xml_node node, std::string_view local) const {
  const char* rest = past_prefix(node.name());
  if (rest == nullptr || !wml_detail::spells(rest, local)) return false;
  return node.type() == pugi::node_element;
}

inline std::string_view Wml::local_name(pugi::xml_node node) const {
  const char* local = past_prefix(node.name());
  // A bare prefix, or a node without a name (character data): no element of the namespace.
  if (local == nullptr || *local == '\0') return {};
  // The type only once the name fits: a declaration may carry a name too.
  if (node.type() != pugi::node_element) return {};
  const std::string_view name(local);
  if (element_prefix_.empty() && name.find(':') != std::string_view::npos) return {};
  return name;
}

inline NodeRef::NodeRef(const pugi::xml_node& node) : raw_(node.internal_object()) {}
inline NodeRef::operator pugi::xml_node() const { return pugi::xml_node(raw_); }

}  // namespace pactline::docx
