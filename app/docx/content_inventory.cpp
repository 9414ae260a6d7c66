/*
 * Tallies what a Word file holds apart from its top-level body paragraphs. read_content_inventory
 * first goes over the body's direct children for tables and content controls, then walks the whole
 * tree below the body for text boxes and tracked changes, and last opens the header, footer, note
 * and comment parts that lie in the main part's folder. Elements are matched by local name, and
 * the deep searches share one recursive walk that passes over fallback content. The document is
 * only read.
 */
#include "app/docx/content_inventory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <new>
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

int count_named(pugi::xml_node node, std::string_view name) {
  int n = 0;
  walk(node, [&](pugi::xml_node c) {
    if (local(c) == name) ++n;
    return true;
  });
  return n;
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

TableInfo describe_table(pugi::xml_node tbl, std::size_t before) {
  TableInfo info;
  info.before_paragraph = before;
  int grid = 0;
  for (pugi::xml_node c = tbl.first_child(); c; c = c.next_sibling()) {
    if (local(c) == "tblGrid") {
      for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) grid += local(g) == "gridCol" ? 1 : 0;
    } else if (local(c) == "tr") {
      ++info.rows;
      int cells = 0;
      for (pugi::xml_node tc = c.first_child(); tc; tc = tc.next_sibling()) cells += local(tc) == "tc" ? 1 : 0;
      // Without a grid the widest row decides: rows of 2 and 3 cells give 3 columns.
      info.columns = std::max(info.columns, cells);
    }
  }
  // A declared grid wins over the cell counts, since merged cells leave a row with fewer cells
  // than the table has columns.
  if (grid > 0) info.columns = grid;
  info.paragraphs = count_named(tbl, "p");
  return info;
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

}  // namespace

ContentInventory read_content_inventory(const WordDocument& document) {
  ContentInventory inv;
  const pugi::xml_node body = document.body_node();
  std::size_t paragraphs_seen = 0;
  for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = local(c);
    if (name == "p") {
      // Paragraphs inside tables or content controls don't advance this, so two tables with no
      // top-level paragraph between them get the same position.
      ++paragraphs_seen;
    } else if (name == "tbl") {
      inv.tables.push_back(describe_table(c, paragraphs_seen));
    } else if (name == "sdt") {
      inv.content_control_paragraphs += count_named(c, "p");
    }
  }
  walk(body, [&](pugi::xml_node c) {
    const std::string_view name = local(c);
    if (name == "txbxContent") {
      ++inv.text_boxes;
      inv.text_box_paragraphs += count_named(c, "p");
    } else if (name == "ins" || name == "del" || name == "moveFrom" || name == "moveTo") {
      ++inv.tracked_changes;
      // Not descending counts a change nested in another, such as a deletion within an insertion,
      // once.
      return false;
    }
    return true;
  });

  const Package& package = document.package();
  const std::string folder = folder_of(document.main_part_name());
  for (const Package::Entry& entry : package.entries()) {
    if (entry.name.size() <= folder.size() || entry.name.compare(0, folder.size(), folder) != 0) continue;
    const std::string base = entry.name.substr(folder.size());
    // Parts in subfolders, such as "_rels/header1.xml.rels", are left out; the minimum of 5 asks
    // for at least one character before ".xml".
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
      // A comment without an author is counted but adds no name; the linear search keeps the names
      // in order of first appearance.
      if (!author.empty() &&
          std::find(inv.comment_authors.begin(), inv.comment_authors.end(), author) == inv.comment_authors.end()) {
        inv.comment_authors.push_back(author);
      }
    }
  }
  return inv;
}

}  // namespace pactline::docx
