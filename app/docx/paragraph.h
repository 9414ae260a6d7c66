#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/docx/node_ref.h"
#include "app/docx/run.h"

namespace pactline::docx {

// A paragraph's own line spacing: a multiple of single spacing (auto rule) or a
// line height in EMU (exact / atLeast).
struct LineSpacing {
  double value = 0;
  bool is_multiple = true;
};

// A view of one w:p of the body. An empty handle reads as absent and its writers do nothing.
class Paragraph {
 public:
  Paragraph() = default;
  Paragraph(NodeRef node, Wml* wml) : node_(node), wml_(wml) {}
  explicit operator bool() const { return node_ && wml_; }
  // Identity of the paragraph's element: equal for two handles of the same paragraph.
  const void* node_id() const { return node_.id(); }

  // The visible text of every run inside the paragraph, in document order,
  // including runs inside hyperlinks, content controls, insertions, smart tags,
  // custom XML and simple fields; deleted text is left out.
  std::string text() const;
  // The paragraph's own w:r children: the list that run indices count.
  std::vector<Run> runs() const;
  // Every run that contributes to text(), in document order.
  std::vector<Run> text_runs() const;
  // One of runs(), with the stretch of text() it holds: bytes [begin, end).
  struct OwnRun {
    Run run;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  // text(), and in `own` each of runs() with its stretch of that text, read on the same walk.
  std::string text_and_own_runs(std::vector<OwnRun>& own) const;
  // The same, the text appended to `out` and the stretches counted in `out`.
  void append_text_and_own_runs(std::string& out, std::vector<OwnRun>& own) const;
  // The runs of text_runs() in order, until `visit` answers false.
  void visit_text_runs(const std::function<bool(Run&)>& visit) const;

  std::optional<LineSpacing> line_spacing() const;
  // w:ind w:left in EMU.
  std::optional<std::int64_t> left_indent_emu() const;
  // Negative w:hanging when present, else w:firstLine, in EMU.
  std::optional<std::int64_t> first_line_indent_emu() const;
  // w:jc w:val as written ("center", "right", "both" …); absent when the paragraph sets none.
  std::optional<std::string> alignment() const;
  // Number of the paragraph's own w:tabs/w:tab stops, clearing ones included.
  int tab_stop_count() const;
  bool has_section_break() const;
  // w:framePr: the paragraph stands in a text frame of its own.
  bool has_frame() const;
  // The five above in one pass over the paragraph's properties, for readers of every paragraph.
  struct Looks {
    std::optional<LineSpacing> line_spacing;
    std::optional<std::int64_t> left_indent_emu;
    std::optional<std::int64_t> first_line_indent_emu;
    int tab_stop_count = 0;
    bool has_section_break = false;
    std::optional<std::string> alignment;  // w:jc's value ("center", "right", "both" …)
  };
  Looks looks() const;
  // A w:br of type page anywhere inside the paragraph.
  bool has_page_break() const;
  // Nothing but properties (no section break) and runs of white-space text,
  // tabs and text-wrapping breaks: deleting it loses nothing.
  bool is_removable_blank() const;

  // The XML itself, for the document layer and for readers that work on raw XML.
  pugi::xml_node element() const;
  pugi::xml_node ppr() const;
  // The paragraph's XML as it would be saved (no indentation), for tests and diagnostics.
  std::string xml() const;
  Wml* wml() const { return wml_; }

  // w:spacing w:line = multiple × 240 rounded, w:lineRule auto.
  void set_line_spacing_multiple(double multiple);
  // w:ind w:left = EMU ÷ 635 rounded; w:leftChars/w:startChars removed, since Word prefers them.
  void set_left_indent_emu(std::int64_t emu);
  // A new w:r with `text` and no properties, appended as the last child.
  Run add_run(std::string_view text);
  // Deletes the byte ranges [first, second) of text(), ascending and disjoint, where
  // they stand: in the text nodes of the runs that hold them, nothing else moves.
  void erase_text(const std::vector<std::pair<std::size_t, std::size_t>>& ranges);
  // The runs of text_runs() that hold part of the byte ranges [first, second) of text()
  // (ascending, disjoint), each with those parts as byte ranges of its own text().
  std::vector<std::pair<Run, std::vector<std::pair<std::size_t, std::size_t>>>> locate_text(
      const std::vector<std::pair<std::size_t, std::size_t>>& ranges) const;

 private:
  pugi::xml_node node() const;

  NodeRef node_;
  Wml* wml_ = nullptr;
};

}  // namespace pactline::docx
