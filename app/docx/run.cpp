/*
 * Reads, restyles, rewrites and cuts a single run of text in the document's XML. The reading,
 * erasing and splitting code shares one measure, the byte offset in text(): a w:t counts its
 * character data, and a tab, a carriage return or a text-wrapping break counts one byte. Getters
 * look only at the run's own properties and answer with nothing when these are silent. Setters
 * create the property element they need, do nothing on an empty handle, and mark the document as
 * modified after a change. Splitting moves nodes into new sibling runs that receive copies of the
 * original's attributes and properties.
 */
#include "app/docx/run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/docx/wml.h"
#include "app/utils/text.h"

namespace pactline::docx {

namespace {

// A w:br without a type is a line break. Page and column breaks fail this test, so they add
// nothing to text() and set_text leaves them in place.
bool is_text_break(const Wml& wml, pugi::xml_node n) {
  if (!wml.is(n, "br")) return false;
  const auto type = wml.attr_value(n, "type");
  return !type || *type == "textWrapping";
}

// Children that carry text and are replaced by set_text.
bool is_text_node(const Wml& wml, pugi::xml_node n) {
  return wml.is(n, "t") || wml.is(n, "tab") || wml.is(n, "cr") || is_text_break(wml, n);
}

// The text of a w:t: its character data, in order.
std::string t_value(pugi::xml_node t) {
  std::string out;
  for (pugi::xml_node d = t.first_child(); d; d = d.next_sibling()) {
    if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata) out += d.value();
  }
  return out;
}

// Replaces the character data of a w:t, keeping blanks at its ends.
void set_t_value(pugi::xml_node t, std::string_view value) {
  while (pugi::xml_node d = t.first_child()) t.remove_child(d);
  // The copy supplies the terminating NUL that a string_view doesn't promise and set_value needs.
  t.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
  if (text::trim(value).size() != value.size() && !t.attribute("xml:space")) {
    t.append_attribute("xml:space").set_value("preserve");
  }
}

// Bytes of text() that a child of a run stands for (0 for a non-text child).
std::size_t text_length(const Wml& wml, pugi::xml_node c, std::string* value) {
  // `value` is filled only for a w:t, so callers may use it only after checking the element. An
  // empty w:t yields 0 and is then handled like a child without text.
  if (wml.is(c, "t")) {
    *value = t_value(c);
    return value->size();
  }
  // One byte matches the single '\t' or '\n' that append_text writes for these; if the two
  // disagreed, every later offset in the run would shift.
  if (wml.is(c, "tab") || wml.is(c, "cr") || is_text_break(wml, c)) return 1;
  return 0;
}

void append_t(pugi::xml_node run, const Wml& wml, std::string_view chunk, pugi::xml_node before) {
  const std::string name = wml.element("t");
  pugi::xml_node t = before ? run.insert_child_before(name.c_str(), before) : run.append_child(name.c_str());
  if (text::trim(chunk).size() != chunk.size()) t.append_attribute("xml:space").set_value("preserve");
  t.append_child(pugi::node_pcdata).set_value(std::string(chunk).c_str());
}

}  // namespace

// Inserts the nodes ahead of `before`, or at the end when it is null. "a\tb" becomes a w:t "a", a
// w:tab and a w:t "b". '\n' and '\r' each become a w:br, and empty text writes nothing. The
// document isn't marked as modified here, which is left to the caller.
void write_text_nodes(pugi::xml_node run, const Wml& wml, std::string_view text, pugi::xml_node before) {
  if (!run) return;
  std::size_t start = 0;
  // The index runs one past the last byte so that the chunk after the final separator is written
  // too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char c = end ? '\0' : text[i];
    if (!end && c != '\t' && c != '\n' && c != '\r') continue;
    if (i > start) append_t(run, wml, text.substr(start, i - start), before);
    if (!end) {
      const std::string name = wml.element(c == '\t' ? "tab" : "br");
      if (before) {
        run.insert_child_before(name.c_str(), before);
      } else {
        run.append_child(name.c_str());
      }
    }
    start = i + 1;
  }
}

void Run::append_text(std::string& out) const {
  if (!*this) return;
  for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling()) {
    // The name read once per child: every paragraph's text comes through here.
    const std::string_view local = wml_->local_name(c);
    if (local == "t") {
      for (pugi::xml_node d = c.first_child(); d; d = d.next_sibling()) {
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata) out += d.value();
      }
    } else if (local == "tab") {
      out += '\t';
    } else if (local == "cr" || (local == "br" && is_text_break(*wml_, c))) {
      out += '\n';
    }
  }
}

std::string Run::text() const {
  std::string out;
  append_text(out);
  return out;
}

bool Run::has_non_text_content() const {
  if (!*this) return false;
  for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    // Word stores w:lastRenderedPageBreak as a trace of its last layout, so it doesn't count as
    // content. A page or column break does.
    if (wml_->is(c, "rPr") || is_text_node(*wml_, c) || wml_->is(c, "lastRenderedPageBreak")) continue;
    return true;
  }
  return false;
}

pugi::xml_node Run::node() const { return node_; }
pugi::xml_node Run::element() const { return node_; }

pugi::xml_node Run::rpr() const { return *this ? wml_->child(node_, "rPr") : pugi::xml_node(); }

std::optional<std::string> Run::font_attribute(std::string_view local) const {
  return wml_ ? wml_->attr_value(wml_->child(rpr(), "rFonts"), local) : std::nullopt;
}

std::optional<std::string> Run::font_name() const { return font_attribute("ascii"); }

namespace {

// What each property element says, read the same way by the single getters and by looks().
// w:ascii when set, else the first of w:eastAsia, w:ascii, w:hAnsi that is: read in place.
std::optional<std::string_view> font_named_by(const Wml& wml, pugi::xml_node fonts) {
  // An empty attribute value counts as unset and the next name is tried. The view returned points
  // into the document's own memory, so it must not outlive a change to that attribute.
  for (const char* attribute : {"ascii", "eastAsia", "hAnsi"}) {
    const char* value = wml.attr(fonts, attribute).value();
    if (*value) return std::string_view(value);
  }
  return std::nullopt;
}

std::optional<std::int64_t> size_given_by(const Wml& wml, pugi::xml_node sz) {
  const auto half_points = wml.attr_int(sz, "val");
  // The upper bound equals the one in set_size_pt, so a size that can be written can also be read
  // back.
  if (!half_points || *half_points < 0 || *half_points > 1'000'000) return std::nullopt;
  return *half_points * EMU_PER_HALF_POINT;
}

// Three answers are possible: no w:b means the run says nothing and its style decides, a w:b
// without a value means bold, and an unknown value is treated as saying nothing.
std::optional<bool> bold_given_by(const Wml& wml, pugi::xml_node b) {
  if (!b) return std::nullopt;
  const auto val = wml.attr_value(b, "val");
  if (!val || *val == "1" || *val == "true" || *val == "on") return true;
  if (*val == "0" || *val == "false" || *val == "off") return false;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Run::effective_font_name() const {
  if (!wml_) return std::nullopt;
  const auto name = font_named_by(*wml_, wml_->child(rpr(), "rFonts"));
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

std::optional<std::int64_t> Run::size_emu() const {
  if (!*this) return std::nullopt;
  return size_given_by(*wml_, wml_->child(rpr(), "sz"));
}

std::optional<double> Run::points(std::optional<std::int64_t> emu) {
  if (!emu) return std::nullopt;
  return static_cast<double>(*emu) / EMU_PER_POINT;
}

std::optional<double> Run::size_pt() const { return points(size_emu()); }

std::optional<bool> Run::bold() const {
  if (!*this) return std::nullopt;
  return bold_given_by(*wml_, wml_->child(rpr(), "b"));
}

// Walks the properties once instead of searching them again for each getter.
Run::Looks Run::looks() const {
  Looks out;
  if (!*this) return out;
  pugi::xml_node fonts;
  pugi::xml_node sz;
  pugi::xml_node b;
  for (pugi::xml_node c = rpr().first_child(); c; c = c.next_sibling()) {
    const std::string_view local = wml_->local_name(c);  // the first of each, as child() finds
    if (local == "rFonts") {
      if (!fonts) fonts = c;
    } else if (local == "sz") {
      if (!sz) sz = c;
    } else if (local == "b") {
      if (!b) b = c;
    }
  }
  out.font_name = font_named_by(*wml_, fonts);
  if (fonts) {
    auto named = [&](const char* attribute) -> std::optional<std::string_view> {
      const char* value = wml_->attr(fonts, attribute).value();
      return *value ? std::optional<std::string_view>(value) : std::nullopt;
    };
    out.east_asia_font = named("eastAsia");
    out.latin_font = named("ascii");
    // Here w:hAnsi follows w:ascii directly, whereas font_name above tries w:eastAsia between the
    // two.
    if (!out.latin_font) out.latin_font = named("hAnsi");
  }
  out.size_emu = size_given_by(*wml_, sz);
  out.bold = bold_given_by(*wml_, b);
  return out;
}

void Run::set_font_name(std::string_view name) {
  if (!*this) return;
  pugi::xml_node fonts = wml_->property(wml_->properties(node_, "rPr"), "rFonts");
  wml_->set_attr(fonts, "ascii", name);
  wml_->set_attr(fonts, "hAnsi", name);
  // Word prefers a theme font over a named one, so the new name would have no effect while these
  // attributes stayed.
  wml_->remove_attr(fonts, "asciiTheme");
  wml_->remove_attr(fonts, "hAnsiTheme");
  wml_->mark_modified();
}

void Run::set_east_asia_font(std::string_view name) {
  if (!*this) return;
  pugi::xml_node fonts = wml_->property(wml_->properties(node_, "rPr"), "rFonts");
  wml_->set_attr(fonts, "eastAsia", name);
  wml_->remove_attr(fonts, "eastAsiaTheme");
  wml_->mark_modified();
}

void Run::set_size_pt(double points) {
  // Rounds down to whole half-points, the unit of w:sz: 10.7 pt gives 21.4, stored as 21, which
  // reads back as 10.5 pt.
  const double half_points = std::floor(points * 2.0);
  // Checked before the cast, which is undefined for NaN or huge values, and before the handle
  // test, so a bad size throws even on an empty run.
  if (!std::isfinite(half_points) || half_points < 0 || half_points > 1'000'000) {
    throw std::invalid_argument("font size out of range");
  }
  if (!*this) return;
  pugi::xml_node sz = wml_->property(wml_->properties(node_, "rPr"), "sz");
  wml_->set_attr(sz, "val", std::to_string(static_cast<std::int64_t>(half_points)));
  wml_->mark_modified();
}

void Run::set_bold(bool on) {
  if (!*this) return;
  pugi::xml_node b = wml_->property(wml_->properties(node_, "rPr"), "b");
  if (on) {
    wml_->remove_attr(b, "val");
  } else {
    // Writes an explicit "0" instead of removing w:b, since without the element a bold style would
    // apply again.
    wml_->set_attr(b, "val", "0");
  }
  wml_->mark_modified();
}

void Run::set_text(std::string_view value) {
  if (!*this) return;
  std::vector<pugi::xml_node> old;
  for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling()) {
    if (is_text_node(*wml_, c)) old.push_back(c);
  }
  // The new text takes the place of the first old text node, so that a field
  // character or a drawing keeps its position relative to the text.
  write_text_nodes(node_, *wml_, value, old.empty() ? pugi::xml_node() : old.front());
  // The old nodes go last because the first of them marks where the new text is inserted.
  for (pugi::xml_node c : old) node().remove_child(c);
  wml_->mark_modified();
}

// Expects ascending, disjoint ranges in bytes of text(). One walk over the children keeps `pos` in
// step with that text, while `next` moves only forward through the ranges.
void Run::erase_text(const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
  if (!*this || ranges.empty()) return;
  std::size_t pos = 0;
  std::size_t next = 0;  // first range that may still reach this child or a later one
  // Removal waits until the walk is over, because the loop still needs each child to reach its
  // next sibling.
  std::vector<pugi::xml_node> gone;
  std::string value;
  for (pugi::xml_node c = node().first_child(); c && next < ranges.size(); c = c.next_sibling()) {
    const std::size_t length = text_length(*wml_, c, &value);
    if (length == 0) continue;
    const std::size_t begin = pos;
    const std::size_t end = pos + length;
    pos = end;
    while (next < ranges.size() && ranges[next].second <= begin) ++next;
    if (next == ranges.size() || ranges[next].first >= end) continue;
    if (!wml_->is(c, "t")) {  // a one-character node inside a deleted range
      gone.push_back(c);
      continue;
    }
    std::string kept;
    std::size_t at = begin;
    // Gathers what lies between the ranges: "abcdef" at offset 0 with [1,2) and [4,9) keeps "a"
    // and "cd". A separate index is used because the last range may reach into the next child, so
    // `next` must stay on it.
    for (std::size_t r = next; r < ranges.size() && ranges[r].first < end; ++r) {
      const std::size_t from = std::max(ranges[r].first, begin);
      if (from > at) kept.append(value, at - begin, from - at);
      at = std::max(at, std::min(ranges[r].second, end));
    }
    if (at < end) kept.append(value, at - begin, end - at);
    if (kept.empty()) {
      gone.push_back(c);
    } else {
      set_t_value(c, kept);
    }
  }
  for (pugi::xml_node c : gone) node().remove_child(c);
  wml_->mark_modified();
}

// Both splitting methods refuse to cut when this holds, since every new run gets a copy of w:rPr
// and would repeat its text.
bool Run::properties_hold_text() const { return wml_->holds_text(rpr()); }

// Keeps the first `offset` bytes here and returns a new run with the rest. An empty Run means
// nothing was cut, as with offset 0 or one at or past the end of the text.
Run Run::split_at(std::size_t offset) {
  if (!*this || offset == 0 || properties_hold_text()) return {};
  std::size_t pos = 0;
  std::string value;
  pugi::xml_node first_moved;
  std::string tail;  // the part of a w:t that crosses `offset` and moves
  pugi::xml_node split_t;
  for (pugi::xml_node c = node().first_child(); c; c = c.next_sibling()) {
    const std::size_t length = text_length(*wml_, c, &value);
    if (length == 0) continue;
    if (pos >= offset) {
      // Moving starts at a child with text, so a drawing or field character just before the cut
      // stays in this run.
      first_moved = c;
      break;
    }
    if (pos + length > offset) {  // only a w:t is longer than one byte
      split_t = c;
      // With "Hello" starting at 3 and a cut at 5, `value` keeps "He" and `tail` takes "llo".
      tail = value.substr(offset - pos);
      value.resize(offset - pos);
      first_moved = c.next_sibling();
      break;
    }
    pos += length;
  }
  if (!split_t && !first_moved) return {};

  // Reuses the element's own name, so the new run has the same namespace prefix.
  pugi::xml_node r = node().parent().insert_child_after(node().name(), node_);
  for (pugi::xml_attribute a = node().first_attribute(); a; a = a.next_attribute()) r.append_copy(a);
  if (pugi::xml_node props = rpr()) r.append_copy(props);
  if (split_t) {
    pugi::xml_node t = r.append_copy(split_t);
    set_t_value(t, tail);
    set_t_value(split_t, value);
  }
  for (pugi::xml_node c = first_moved; c;) {
    // Read before the move, after which the node's next sibling would be looked up in the new run.
    const pugi::xml_node following = c.next_sibling();
    r.append_move(c);
    c = following;
  }
  wml_->mark_modified();
  return Run(r, wml_);
}

// Cuts at several offsets in one walk, and the first piece returned is this run itself. Offsets
// count in the text as it was before any cut and must ascend. Offset 0 and offsets at or past the
// end start no piece, while a repeated offset yields a piece without text.
std::vector<Run> Run::split_at_all(const std::vector<std::size_t>& offsets) {
  std::vector<Run> pieces{*this};
  if (!*this || offsets.empty() || properties_hold_text()) return pieces;
  pieces.reserve(offsets.size() + 1);
  const pugi::xml_node original = node();
  pugi::xml_node current = original;  // the piece that takes the children as they come
  const auto start_piece = [&] {
    // Inserted after the latest piece, not after the original, which keeps the pieces in document
    // order.
    pugi::xml_node r = original.parent().insert_child_after(original.name(), current);
    for (pugi::xml_attribute a = original.first_attribute(); a; a = a.next_attribute()) r.append_copy(a);
    if (pugi::xml_node props = rpr()) r.append_copy(props);
    pieces.emplace_back(r, wml_);
    current = r;
  };
  std::size_t pos = 0;
  std::size_t next = 0;  // the first offset not cut yet
  std::string value;
  for (pugi::xml_node c = original.first_child(); c;) {
    const pugi::xml_node following = c.next_sibling();
    const std::size_t length = text_length(*wml_, c, &value);
    if (length == 0) {  // stays with the text before it, as split_at leaves it
      if (current != original) current.append_move(c);
      c = following;
      continue;
    }
    while (next < offsets.size() && offsets[next] <= pos) {
      // A cut that falls exactly between two children opens a new piece before the coming child is
      // moved, with no text to divide.
      if (offsets[next] == pos && pos > 0) start_piece();
      ++next;
    }
    // From the first cut on, children move into the latest piece; the handle is replaced by the
    // one that append_move returns.
    if (current != original) c = current.append_move(c);
    // Cuts inside this child: only a w:t is longer than one byte.
    if (next < offsets.size() && offsets[next] < pos + length) {
      std::size_t from = 0;
      pugi::xml_node t = c;
      while (next < offsets.size() && offsets[next] < pos + length) {
        const std::size_t cut = offsets[next++] - pos;
        // Slices come from `value`, which still holds the whole text after the node itself is
        // shortened. For "abcdef" at 10 with offsets 12 and 14, the cuts are 2 and 4, giving "ab",
        // "cd" and, after the loop, "ef".
        set_t_value(t, std::string_view(value).substr(from, cut - from));
        start_piece();
        // A w:t of its own, not a copy: copying the whole text at every cut is what this avoids.
        t = current.append_child(c.name());
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) t.append_copy(a);
        from = cut;
      }
      set_t_value(t, std::string_view(value).substr(from));
    }
    pos += length;
    c = following;
  }
  wml_->mark_modified();
  return pieces;
}

}  // namespace pactline::docx
