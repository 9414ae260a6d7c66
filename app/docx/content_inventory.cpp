#include "app/docx/content_inventory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "app/docx/document.h"
#include "app/docx/package.h"
#include "app/docx/wml.h"
#include "app/utils/text.h"

namespace pactline::docx {

namespace {

// Other parts may bind the main namespace to any prefix: compare local names only.
std::string_view local(pugi::xml_node node) {
  // Text and other non-element nodes yield an empty name, so callers can compare siblings without
  // checking their type first.
  if (node.type() != pugi::node_element) return {};
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_fallback(pugi::xml_node node) {
  const std::string_view name = node.name();
  // The colon belongs to the nine characters compared, so "mc:Fallback" matches under whatever
  // prefix is bound.
  return name.size() >= 9 && name.substr(name.size() - 9) == ":Fallback";
}

// Visits the elements below `node` in document order, not `node` itself. A false from `visit`
// skips only that element's children; its siblings still follow.
template <typename F>
void walk(pugi::xml_node node, const F& visit) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    // The fallback of alternate content repeats what its choice holds.
    if (is_fallback(c)) continue;
    if (!visit(c)) continue;
    walk(c, visit);
  }
}

bool has_visible_text(pugi::xml_node node) {
  bool found = false;
  walk(node, [&](pugi::xml_node c) {
    // walk has no early exit, so after a hit each remaining element is turned away at once and its
    // subtree skipped.
    if (found) return false;
    if (local(c) == "t" && !text::is_blank(c.text().get())) found = true;
    return !found;
  });
  return found;
}

std::string folder_of(const std::string& part) {
  const auto slash = part.rfind('/');
  // The slash stays on, so "word/document.xml" gives "word/" and part names can be appended
  // directly; a name without a folder gives "".
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Parses a part of the package; an empty document when it is missing or unreadable.
bool load_part(const Package& package, const std::string& name, pugi::xml_document& xml) {
  if (!package.contains(name)) return false;
  try {
    const std::string content = package.read(name);
    const pugi::xml_parse_result parsed = xml.load_buffer(content.data(), content.size(), pugi::parse_default);
    // Running out of memory arrives here as a parse status, not an exception; thrown, it takes the
    // path of the other allocation failures.
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    return static_cast<bool>(parsed);
  } catch (const std::bad_alloc&) {
    throw;  // a full memory is no unreadable part: the report would quietly leave it out
  } catch (const std::exception&) {
    return false;
  }
}

// Footnotes and endnotes without a type attribute are the real ones; the
// separators carry w:type.
int count_notes(const Package& package, const std::string& name, std::string_view element) {
  pugi::xml_document xml;
  if (!load_part(package, name, xml)) return 0;
  int n = 0;
  for (pugi::xml_node c = xml.document_element().first_child(); c; c = c.next_sibling()) {
    if (local(c) != element) continue;
    bool typed = false;
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view an = a.name();
      if (an == "type" || (an.size() > 5 && an.substr(an.size() - 5) == ":type")) {
        // An explicit "normal" still counts as a real note; another value, such as "separator",
        // does not.
        typed = std::strcmp(a.value(), "normal") != 0;
      }
    }
    if (!typed) ++n;
  }
  return n;
}

// The parts other than the main part: headers, footers, notes and comments.
void read_other_parts(const WordDocument& document, ContentInventory& inv);

}  // namespace

ContentInventory read_content_inventory(const WordDocument& document) {
  // The body's share as the open's walk reads it, on a walk of the main part's tree of its own.
  class Walker final : public pugi::xml_tree_walker {
   public:
    explicit Walker(BodyInventoryReader& reader) : reader_(reader) {}
    bool for_each(pugi::xml_node& node) override {
      reader_.visit(node, depth());
      return true;
    }

   private:
    BodyInventoryReader& reader_;
  };
  BodyInventoryReader reader;
  Walker walker(reader);
  if (pugi::xml_node tree = document.body_node().root()) tree.traverse(walker);
  return read_content_inventory(document, reader.take());
}

namespace {

void read_other_parts(const WordDocument& document, ContentInventory& inv) {
  const Package& package = document.package();
  const std::string folder = folder_of(document.main_part_name());
  for (const Package::Entry& entry : package.entries()) {
    if (entry.name.size() <= folder.size() || entry.name.compare(0, folder.size(), folder) != 0) continue;
    const std::string base = entry.name.substr(folder.size());
    if (base.find('/') != std::string::npos || base.size() < 5 || base.substr(base.size() - 4) != ".xml") continue;
    const bool header = base.rfind("header", 0) == 0;
    const bool footer = base.rfind("footer", 0) == 0;
    if (!header && !footer) continue;
    pugi::xml_document xml;
    if (!load_part(package, entry.name, xml) || !has_visible_text(xml.document_element())) continue;
    (header ? inv.headers_with_text : inv.footers_with_text) += 1;
  }
  inv.footnotes = count_notes(package, folder + "footnotes.xml", "footnote");
  inv.endnotes = count_notes(package, folder + "endnotes.xml", "endnote");

  pugi::xml_document comments;
  if (load_part(package, folder + "comments.xml", comments)) {
    for (pugi::xml_node c = comments.document_element().first_child(); c; c = c.next_sibling()) {
      if (local(c) != "comment") continue;
      ++inv.comments;
      std::string author;
      for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view an = a.name();
        if (an == "author" || (an.size() > 7 && an.substr(an.size() - 7) == ":author")) author = a.value();
      }
      if (!author.empty() &&
          std::find(inv.comment_authors.begin(), inv.comment_authors.end(), author) == inv.comment_authors.end()) {
        inv.comment_authors.push_back(author);
      }
    }
  }
}

// What the open's walk knows of an element of the body while it reads below it.
struct Frame {
  bool fallback = false;  // in the fallback of alternate content, which repeats its choice
  bool tracked = false;   // below a tracked change, which counts once as a whole
  int boxes = 0;          // text boxes counted that hold it
  int table = -1;         // the top-level table that holds it
  bool control = false;   // in a top-level content control
  bool grid = false;      // a top-level table's w:tblGrid
  bool row = false;       // a top-level table's w:tr
};

}  // namespace

// The same counts as read_content_inventory's walks of the body, taken node by node in
// document order: at depth 0 the root, at 1 the body, at 2 its own children.
struct BodyInventoryReader::State {
  ContentInventory inv;
  std::vector<int> grids;  // gridCol count per table
  std::vector<Frame> frames;  // frames[d]: the element at depth d on the way down
  std::optional<std::string> body_name;  // the main namespace's body, once the root is seen
  bool body_seen = false;
  bool in_body = false;
  std::size_t paragraphs_seen = 0;
  int cells = 0;  // of the row being read
};

BodyInventoryReader::BodyInventoryReader() : state_(std::make_unique<State>()) {}
BodyInventoryReader::~BodyInventoryReader() = default;

void BodyInventoryReader::begin(std::size_t) { state_ = std::make_unique<State>(); }

void BodyInventoryReader::visit(const pugi::xml_node& node, int depth) {
  State& s = *state_;
  if (node.type() != pugi::node_element) return;
  if (depth == 0) {
    // The first element is the root; the body is its first child of the main namespace.
    if (!s.body_name) {
      const auto prefixes = find_wml_prefixes(node);
      s.body_name = prefixes ? prefixes->first + "body" : std::string();
    }
    s.in_body = false;
    return;
  }
  if (depth == 1) {
    s.in_body = !s.body_seen && s.body_name && !s.body_name->empty() && *s.body_name == node.name();
    s.body_seen = s.body_seen || s.in_body;
    s.frames.assign(2, Frame{});
    return;
  }
  if (!s.in_body) return;
  const auto d = static_cast<std::size_t>(depth);
  if (s.frames.size() < d + 1) s.frames.resize(d + 1);
  const Frame& parent = s.frames[d - 1];
  // The name is read once, for what local() and is_fallback() would each read of it: this
  // runs for every element of the body.
  const char* full = node.name();
  const std::size_t length = std::strlen(full);
  const auto* colon = static_cast<const char*>(std::memchr(full, ':', length));
  const std::string_view name = colon ? std::string_view(colon + 1, static_cast<std::size_t>(full + length - colon - 1))
                                      : std::string_view(full, length);
  Frame f = parent;
  f.grid = false;
  f.row = false;
  f.fallback = parent.fallback || (length >= 9 && std::memcmp(full + length - 9, ":Fallback", 9) == 0);
  if (d == 2) {
    if (name == "p") {
      ++s.paragraphs_seen;
    } else if (name == "tbl") {
      TableInfo info;
      info.before_paragraph = s.paragraphs_seen;
      f.table = static_cast<int>(s.inv.tables.size());
      s.inv.tables.push_back(info);
      s.grids.push_back(0);
    } else if (name == "sdt") {
      f.control = true;
    }
  } else if (d == 3 && parent.table >= 0 && s.frames[2].table == parent.table) {
    if (name == "tblGrid") {
      f.grid = true;
    } else if (name == "tr") {
      f.row = true;
      ++s.inv.tables[static_cast<std::size_t>(parent.table)].rows;
      s.cells = 0;
    }
  } else if (d == 4 && parent.grid && name == "gridCol") {
    ++s.grids[static_cast<std::size_t>(parent.table)];
  } else if (d == 4 && parent.row && name == "tc") {
    TableInfo& table = s.inv.tables[static_cast<std::size_t>(parent.table)];
    table.columns = std::max(table.columns, ++s.cells);
  }
  if (!f.fallback) {
    if (name == "p") {
      if (f.table >= 0) ++s.inv.tables[static_cast<std::size_t>(f.table)].paragraphs;
      if (f.control) ++s.inv.content_control_paragraphs;
      s.inv.text_box_paragraphs += parent.boxes;
    }
    if (!parent.tracked) {
      if (name == "txbxContent") {
        ++s.inv.text_boxes;
        ++f.boxes;
      } else if (name == "ins" || name == "del" || name == "moveFrom" || name == "moveTo") {
        ++s.inv.tracked_changes;
        f.tracked = true;
      }
    }
  }
  s.frames[d] = f;
}

ContentInventory BodyInventoryReader::take() {
  State& s = *state_;
  for (std::size_t t = 0; t < s.inv.tables.size(); ++t) {
    if (s.grids[t] > 0) s.inv.tables[t].columns = s.grids[t];
  }
  ContentInventory out = std::move(s.inv);
  state_ = std::make_unique<State>();
  return out;
}

ContentInventory read_content_inventory(const WordDocument& document, ContentInventory body) {
  read_other_parts(document, body);
  return body;
}

}  // namespace pactline::docx
