#pragma once

namespace pugi {
class xml_node;
struct xml_node_struct;
}  // namespace pugi

namespace pactline::docx {

class Wml;

// A handle's reference to its XML node. Only the document layer's sources see the XML
// library (its conversions are defined in wml.h); everyone else holds it as an opaque value.
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(const pugi::xml_node& node);  // converts like the node it refers to
  operator pugi::xml_node() const;
  explicit operator bool() const { return raw_ != nullptr; }
  bool operator==(const NodeRef&) const = default;
  // Identity of the node, stable for the life of its document.
  const void* id() const { return raw_; }

 private:
  pugi::xml_node_struct* raw_ = nullptr;
};

}  // namespace pactline::docx
