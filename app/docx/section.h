#pragma once

#include <cstdint>
#include <optional>

#include "app/docx/node_ref.h"

namespace pactline::docx {

// Page margins of one section, in EMU; absent where the section sets none.
struct Margins {
  std::optional<std::int64_t> top;
  std::optional<std::int64_t> bottom;
  std::optional<std::int64_t> left;
  std::optional<std::int64_t> right;
};

// A view of one w:sectPr.
class Section {
 public:
  Section() = default;
  Section(NodeRef node, Wml* wml) : node_(node), wml_(wml) {}
  explicit operator bool() const { return node_ && wml_; }

  Margins margins() const;
  pugi::xml_node element() const;

 private:
  NodeRef node_;
  Wml* wml_ = nullptr;
};

}  // namespace pactline::docx
