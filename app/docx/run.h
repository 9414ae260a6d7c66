#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/docx/node_ref.h"

namespace pactline::docx {

inline constexpr std::int64_t EMU_PER_POINT = 12700;
inline constexpr std::int64_t EMU_PER_TWIP = 635;
inline constexpr std::int64_t EMU_PER_HALF_POINT = 6350;

// A view of one w:r. An empty handle answers "absent" to everything, and its writers do nothing.
class Run {
 public:
  Run() = default;
  Run(NodeRef node, Wml* wml) : node_(node), wml_(wml) {}
  explicit operator bool() const { return node_ && wml_; }
  // Identity of the run's element: equal for two handles of the same run.
  const void* node_id() const { return node_.id(); }

  // w:t as written, w:tab as U+0009, a text-wrapping w:br or w:cr as U+000A.
  std::string text() const;
  void append_text(std::string& out) const;
  // True when the run holds something besides properties and text (a drawing, a
  // field character, a footnote reference, a page break, ...).
  bool has_non_text_content() const;

  // w:rPr/w:rFonts w:ascii.
  std::optional<std::string> font_name() const;
  // w:ascii when set, else the first non-empty of w:eastAsia, w:ascii, w:hAnsi:
  // the name the font vote counts and the preview shows.
  std::optional<std::string> effective_font_name() const;
  // Another w:rFonts attribute ("eastAsia", "ascii", "hAnsi").
  std::optional<std::string> font_attribute(std::string_view local) const;
  // w:sz (half-points) as EMU, and as points.
  std::optional<std::int64_t> size_emu() const;
  std::optional<double> size_pt() const;
  // w:b: true, false, or absent when the run does not set it or its w:val is no
  // on/off value (absent, "1", "true", "on" are on; "0", "false", "off" are off).
  std::optional<bool> bold() const;
  // The three above in one pass over the run's properties, for readers of every run.
  // The font name is read in place: it holds while the tree is unchanged.
  struct Looks {
    std::optional<std::string_view> font_name;  // effective_font_name()
    // The two faces Word keeps per script: w:eastAsia, and w:ascii (else w:hAnsi); absent when unset.
    std::optional<std::string_view> east_asia_font;
    std::optional<std::string_view> latin_font;
    std::optional<std::int64_t> size_emu;  // size_emu()
    std::optional<bool> bold;              // bold()
  };
  Looks looks() const;
  // EMU as points, the way size_pt() gives them.
  static std::optional<double> points(std::optional<std::int64_t> emu);

  // The XML itself, for the document layer and for readers that work on raw XML.
  pugi::xml_node element() const;
  pugi::xml_node rpr() const;
  Wml* wml() const { return wml_; }

  // w:ascii and w:hAnsi (their theme attributes removed, since Word prefers those).
  void set_font_name(std::string_view name);
  void set_east_asia_font(std::string_view name);
  // w:sz in half-points: the point size times two, any fraction dropped.
  void set_size_pt(double points);
  void set_bold(bool on);
  // Replaces the run's text nodes (w:t, w:tab, text-wrapping w:br, w:cr) and keeps every other child.
  void set_text(std::string_view text);
  // Deletes the byte ranges [first, second) of text(), ascending and disjoint, from the
  // nodes that hold them: a w:t loses those bytes, a w:tab or w:br standing in one goes.
  // Everything else (properties, field characters, drawings, ...) stays where it is.
  void erase_text(const std::vector<std::pair<std::size_t, std::size_t>>& ranges);
  // True when w:rPr holds text or runs (only a damaged file has them there): a copy of
  // such properties would copy that text.
  bool properties_hold_text() const;
  // Splits the run before byte `offset` of text(): a new w:r right after this one, with a
  // copy of this run's attributes and properties, takes every child from that point on.
  // Returns the new run, or an empty handle when `offset` is not inside the text or the
  // properties hold text.
  Run split_at(std::size_t offset);
  // The same at every one of `offsets` (strictly ascending, each inside the text) in one
  // pass, so that many cuts cost the run's length once: the pieces in order, this run first
  // (this run alone when its properties hold text).
  std::vector<Run> split_at_all(const std::vector<std::size_t>& offsets);

 private:
  pugi::xml_node node() const;

  NodeRef node_;
  Wml* wml_ = nullptr;
};

}  // namespace pactline::docx
