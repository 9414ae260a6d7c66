/*
 * Reads and edits one paragraph through its XML node. The text methods share for_each_visible_run,
 * so they agree on which runs count and in what order, and the byte offsets that locate_text takes
 * are offsets into text(). The property getters look in pPr, and looks() collects several of them
 * in one pass through the same helpers. The setters write to pPr and then mark the document as
 * modified. An empty handle reads as no text or no value, and edits on it change nothing.
 */
#include "app/docx/paragraph.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "app/docx/wml.h"
#include "app/utils/text.h"

namespace pactline::docx {

namespace {

// Inline wrappers whose runs are part of the paragraph's visible text.
bool is_inline_container(std::string_view local) {
  // Deleted and moved-away text (del, moveFrom) is not listed, so its runs stay out of the text
  // and of every offset.
  return local == "hyperlink" || local == "sdt" || local == "sdtContent" || local == "ins" ||
         local == "moveTo" || local == "smartTag" || local == "customXml" || local == "fldSimple" ||
         local == "dir" || local == "bdo";
}

// Calls `visit` for every visible run, depth first, without recursion (a hostile
// file can nest wrappers deeply); a `visit` that answers false ends the walk.
template <typename Visit>
void for_each_visible_run(pugi::xml_node paragraph, const Wml& wml, Visit&& visit) {
  // Holds the wrappers the walk is currently inside, outermost first. When the children of one run
  // out, the walk goes on with the sibling after that wrapper.
  std::vector<pugi::xml_node> stack;
  pugi::xml_node node = paragraph.first_child();
  while (true) {
    if (!node) {
      if (stack.empty()) return;
      node = stack.back().next_sibling();
      stack.pop_back();
      continue;
    }
    const std::string_view local = wml.local_name(node);
    if (local == "r") {
      // Lets a visitor return nothing when it wants every run; only one that returns bool can stop
      // the walk.
      if constexpr (std::is_same_v<decltype(visit(node)), bool>) {
        if (!visit(node)) return;
      } else {
        visit(node);
      }
    } else if (is_inline_container(local) && node.first_child()) {
      stack.push_back(node);
      node = node.first_child();
      continue;
    }
    // The sibling is read after the visit, so a visitor must not take the run out of the tree.
    node = node.next_sibling();
  }
}

}  // namespace

std::string Paragraph::text() const {
  std::string out;
  if (!*this) return out;
  for_each_visible_run(node_, *wml_, [&](pugi::xml_node r) { Run(r, wml_).append_text(out); });
  return out;
}

std::string Paragraph::text_and_own_runs(std::vector<OwnRun>& own) const {
  std::string out;
  append_text_and_own_runs(out, own);
  return out;
}

// Appends to `out` but starts `own` afresh, even for an empty handle. Offsets count from the start
// of `out`: if it already holds 10 bytes, a first run of 4 bytes gets 10-14. Runs inside a
// hyperlink or other wrapper add text but no entry, which leaves gaps between the offsets in
// `own`.
void Paragraph::append_text_and_own_runs(std::string& out, std::vector<OwnRun>& own) const {
  own.clear();
  if (!*this) return;
  const pugi::xml_node self = node();
  for_each_visible_run(node_, *wml_, [&](pugi::xml_node r) {
    const std::size_t before = out.size();
    const Run run(r, wml_);
    run.append_text(out);
    // The paragraph's own runs are the runs among them that are its children.
    if (r.parent() == self) own.push_back({run, before, out.size()});
  });
}

// Only direct children; text_runs() also finds those inside wrappers.
std::vector<Run> Paragraph::runs() const {
  std::vector<Run> out;
  if (!*this) return out;
  for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling()) {
    if (wml_->is(c, "r")) out.emplace_back(c, wml_);
  }
  return out;
}

std::vector<Run> Paragraph::text_runs() const {
  std::vector<Run> out;
  if (!*this) return out;
  for_each_visible_run(node_, *wml_, [&](pugi::xml_node r) { out.emplace_back(r, wml_); });
  return out;
}

void Paragraph::visit_text_runs(const std::function<bool(Run&)>& visit) const {
  if (!*this) return;
  for_each_visible_run(node_, *wml_, [&](pugi::xml_node r) {
    Run run(r, wml_);
    return visit(run);
  });
}

pugi::xml_node Paragraph::node() const { return node_; }
pugi::xml_node Paragraph::element() const { return node_; }

std::string Paragraph::xml() const {
  std::ostringstream out;
  node().print(out, "", pugi::format_raw);
  return out.str();
}

pugi::xml_node Paragraph::ppr() const { return *this ? wml_->child(node_, "pPr") : pugi::xml_node(); }

namespace {

// What each property element says, read the same way by the single getters and by looks().
std::optional<LineSpacing> spacing_given_by(const Wml& wml, pugi::xml_node spacing) {
  // With no rule or "auto", the value counts 240ths of a line, so 360 gives a multiple of 1.5.
  // Under any other rule it is a length in twips, returned in EMU, and which rule it was is not
  // kept.
  const auto line = wml.attr_int(spacing, "line");
  if (!line) return std::nullopt;
  const auto rule = wml.attr_value(spacing, "lineRule");
  if (!rule || *rule == "auto") return LineSpacing{static_cast<double>(*line) / 240.0, true};
  const auto emu = twips_to_emu(line);
  if (!emu) return std::nullopt;
  return LineSpacing{static_cast<double>(*emu), false};
}

std::optional<std::int64_t> left_given_by(const Wml& wml, pugi::xml_node ind) {
  return twips_to_emu(wml.attr_int(ind, "left"));
}

std::optional<std::int64_t> first_line_given_by(const Wml& wml, pugi::xml_node ind) {
  // A hanging indent wins over firstLine and comes back negative, as it pulls the first line to
  // the left. If it is present but unreadable the result is no value, without falling back to
  // firstLine.
  if (wml.attr(ind, "hanging")) {
    const auto hanging = twips_to_emu(wml.attr_int(ind, "hanging"));
    if (!hanging) return std::nullopt;
    return -*hanging;
  }
  return twips_to_emu(wml.attr_int(ind, "firstLine"));
}

int stops_given_by(const Wml& wml, pugi::xml_node tabs) {
  int n = 0;
  for (pugi::xml_node c = tabs.first_child(); c; c = c.next_sibling()) {
    if (wml.is(c, "tab")) ++n;
  }
  return n;
}

}  // namespace

std::optional<LineSpacing> Paragraph::line_spacing() const {
  if (!*this) return std::nullopt;
  return spacing_given_by(*wml_, wml_->child(ppr(), "spacing"));
}

std::optional<std::int64_t> Paragraph::left_indent_emu() const {
  if (!*this) return std::nullopt;
  return left_given_by(*wml_, wml_->child(ppr(), "ind"));
}

std::optional<std::int64_t> Paragraph::first_line_indent_emu() const {
  if (!*this) return std::nullopt;
  return first_line_given_by(*wml_, wml_->child(ppr(), "ind"));
}

int Paragraph::tab_stop_count() const {
  if (!*this) return 0;
  return stops_given_by(*wml_, wml_->child(ppr(), "tabs"));
}

bool Paragraph::has_section_break() const { return *this && wml_->child(ppr(), "sectPr"); }

bool Paragraph::has_frame() const { return *this && wml_->child(ppr(), "framePr"); }

std::optional<std::string> Paragraph::alignment() const {
  if (!*this) return std::nullopt;
  return wml_->attr_value(wml_->child(ppr(), "jc"), "val");
}

// Walks the children of pPr once instead of searching them again for each property. Where an
// element occurs twice the first one counts, so the answers match those of the single getters.
Paragraph::Looks Paragraph::looks() const {
  Looks out;
  if (!*this) return out;
  pugi::xml_node spacing;
  pugi::xml_node ind;
  pugi::xml_node tabs;
  pugi::xml_node jc;
  bool section = false;
  for (pugi::xml_node c = ppr().first_child(); c; c = c.next_sibling()) {
    const std::string_view local = wml_->local_name(c);  // the first of each, as child() finds
    if (local == "spacing") {
      if (!spacing) spacing = c;
    } else if (local == "ind") {
      if (!ind) ind = c;
    } else if (local == "tabs") {
      if (!tabs) tabs = c;
    } else if (local == "jc") {
      if (!jc) jc = c;
    } else if (local == "sectPr") {
      section = true;
    }
  }
  out.line_spacing = spacing_given_by(*wml_, spacing);
  out.left_indent_emu = left_given_by(*wml_, ind);
  out.first_line_indent_emu = first_line_given_by(*wml_, ind);
  out.tab_stop_count = stops_given_by(*wml_, tabs);
  out.has_section_break = section;
  if (const auto val = wml_->attr_value(jc, "val")) out.alignment = std::string(*val);
  return out;
}

bool Paragraph::has_page_break() const {
  if (!*this) return false;
  // The names are built once before the walk, so each node costs only string comparisons. The walk
  // covers the whole subtree, so a break inside a wrapper is found as well.
  const std::string br = wml_->element("br");
  const std::string type = wml_->attribute("type");
  for (pugi::xml_node n = node().first_child(); n;) {
    if (n.type() == pugi::node_element && br == n.name() &&
        std::string_view(n.attribute(type.c_str()).value()) == "page") {
      return true;
    }
    // Iterative pre-order walk of the paragraph's subtree.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != node()) n = n.parent();
    // The climb above stops at the paragraph when nothing is left in it. Stepping on to its
    // sibling from here would search the paragraphs that follow.
    if (!n || n == node()) break;
    n = n.next_sibling();
  }
  return false;
}

// Works from a list of what may be lost: properties, proofing marks, and runs with blank text and
// no other content. Any other child element, such as a bookmark or hyperlink, keeps the paragraph.
// One without children counts as removable.
bool Paragraph::is_removable_blank() const {
  if (!*this) return false;
  for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view local = wml_->local_name(c);
    if (local == "pPr") {
      // A section's settings live in the pPr of its last paragraph, so removing that paragraph
      // would merge the section into the next.
      if (wml_->child(c, "sectPr")) return false;
      continue;
    }
    if (local == "proofErr") continue;
    if (local == "r") {
      const Run run(c, wml_);
      if (run.has_non_text_content() || !text::is_blank(run.text())) return false;
      continue;
    }
    return false;
  }
  return true;
}

void Paragraph::set_line_spacing_multiple(double multiple) {
  const double line = std::nearbyint(multiple * 240.0);
  // Must come before the cast below, since converting NaN, infinity or a value too large for the
  // integer is undefined. It also precedes the handle check, so a bad multiple throws even on an
  // empty handle.
  if (!std::isfinite(line) || std::fabs(line) > 1e7) throw std::invalid_argument("line spacing out of range");
  if (!*this) return;
  pugi::xml_node spacing = wml_->property(wml_->properties(node_, "pPr"), "spacing");
  wml_->set_attr(spacing, "line", std::to_string(static_cast<std::int64_t>(line)));
  // Without this, an existing "exact" or "atLeast" rule would turn the number into a length: 1.5
  // is stored as 360, which would then be read as 360 twips.
  wml_->set_attr(spacing, "lineRule", "auto");
  wml_->mark_modified();
}

void Paragraph::set_left_indent_emu(std::int64_t emu) {
  if (!*this) return;
  const double twips = std::nearbyint(static_cast<double>(emu) / EMU_PER_TWIP);
  pugi::xml_node ind = wml_->property(wml_->properties(node_, "pPr"), "ind");
  wml_->set_attr(ind, "left", std::to_string(static_cast<std::int64_t>(twips)));
  // Indents given in character units take precedence over `left` in Word, so one left behind would
  // hide the new value.
  wml_->remove_attr(ind, "leftChars");
  wml_->remove_attr(ind, "startChars");
  wml_->mark_modified();
}

// The run goes in as the last direct child, after any wrapper, and gets no formatting of its own
// here.
Run Paragraph::add_run(std::string_view text) {
  if (!*this) return {};
  pugi::xml_node r = node().append_child(wml_->element("r").c_str());
  write_text_nodes(r, *wml_, text);
  wml_->mark_modified();
  return Run(r, wml_);
}

void Paragraph::erase_text(const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
  // locate_text has measured all runs before the first erase, so the ranges refer to the text as
  // it was and need no shifting as runs shrink.
  for (auto& [run, local] : locate_text(ranges)) run.erase_text(local);
}

// Splits ranges of text() into offsets local to each run. They must be ascending and must not
// overlap, because `next` only moves forward. With runs "abc" and "defg", the range 2-5 becomes
// 2-3 in the first and 0-2 in the second. Whatever lies past the end of the text is ignored.
std::vector<std::pair<Run, std::vector<std::pair<std::size_t, std::size_t>>>> Paragraph::locate_text(
    const std::vector<std::pair<std::size_t, std::size_t>>& ranges) const {
  std::vector<std::pair<Run, std::vector<std::pair<std::size_t, std::size_t>>>> out;
  if (!*this || ranges.empty()) return out;
  std::size_t pos = 0;
  std::size_t next = 0;
  std::vector<std::pair<std::size_t, std::size_t>> local;
  for_each_visible_run(node_, *wml_, [&](pugi::xml_node r) {
    // All ranges are placed, so the remaining runs need not be read.
    if (next == ranges.size()) return false;
    Run run(r, wml_);
    const std::size_t begin = pos;
    pos += run.text().size();
    local.clear();
    // Takes the ranges that end within this run, including one that ends exactly at its last byte.
    // One that began in an earlier run is cut to start at 0 here.
    while (next < ranges.size() && ranges[next].second <= pos) {
      if (ranges[next].second > begin) local.emplace_back(std::max(ranges[next].first, begin) - begin, ranges[next].second - begin);
      ++next;
    }
    // A range that runs on into the next run: this run's part of it.
    if (next < ranges.size() && ranges[next].first < pos) {
      local.emplace_back(std::max(ranges[next].first, begin) - begin, pos - begin);
    }
    // A run without text that lies inside a range is listed too, with the empty range 0-0.
    if (!local.empty()) out.emplace_back(run, local);
    return true;
  });
  return out;
}

}  // namespace pactline::docx
