/*
 * Turns change tracking on by editing one part of the package as an XML tree. The settings part is
 * found through the document's relations, read, parsed and searched for trackRevisions, which is
 * then repaired or inserted at its schema position. The tree is serialised and handed back with
 * replace_part only when something had to change. Each failure on the way in returns false before
 * the document is altered.
 */
#include "app/docx/settings_part.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "app/docx/document.h"
#include "app/docx/package.h"
#include "app/docx/xml_parse.h"

namespace pactline::docx {

namespace {

constexpr std::uint64_t MAX_SETTINGS_BYTES = 16ull * 1024 * 1024;

// The children of w:settings that the schema puts before w:trackRevisions.
constexpr std::array<std::string_view, 31> BEFORE_TRACK_REVISIONS = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime",
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts", "saveSubsetFonts",
    "saveFormsData", "mirrorMargins", "alignBordersAndEdges", "bordersDoNotSurroundHeader",
    "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors", "hideGrammaticalErrors", "activeWritingStyle",
    "proofState", "formsDesign", "attachedTemplate", "linkStyles", "stylePaneFormatFilter", "stylePaneSortMethod",
    "documentType", "mailMerge", "revisionView"};

std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Collects what pugixml saves. The library may deliver its output in several chunks, so each call
// appends and none replaces.
struct StringWriter final : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

bool turn_on_change_tracking(WordDocument& document) {
  const std::string name = document.related_part("/settings");
  if (name.empty()) return false;
  std::string xml;
  try {
    xml = document.package().read(name, MAX_SETTINGS_BYTES);
  } catch (const std::exception&) {
    return false;
  }
  pugi::xml_document doc;
  // Whitespace-only text and the declaration are kept as nodes, because the raw save below adds no
  // layout of its own and writes a declaration only if the tree holds one.
  if (!parse_in_place(doc, xml, pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration)) return false;
  pugi::xml_node settings = doc.document_element();
  if (local_name(settings.name()) != "settings") return false;
  // The main namespace's prefix as the part writes it ("w:" nearly always).
  const std::string_view root_name = settings.name();
  // What is left of the name once its local part is cut off: "w:settings" has 10 characters,
  // "settings" has 8, so the first 2, "w:", remain. A root without a prefix gives an empty string.
  const std::string prefix(root_name.substr(0, root_name.size() - local_name(root_name).size()));
  pugi::xml_node before;
  for (pugi::xml_node c = settings.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view local = local_name(c.name());
    if (local == "trackRevisions") {
      // Already there: only a w:val that switches it off needs to go.
      if (pugi::xml_attribute val = c.attribute((prefix + "val").c_str())) {
        const std::string_view v = val.value();
        // The element is already on, so returning here skips the save and the part keeps its
        // bytes.
        if (v == "true" || v == "1" || v == "on") return true;
        c.remove_attribute(val);
      } else {
        return true;
      }
      break;
    }
    // The first child that is not in the list marks the insertion point. With zoom followed by
    // defaultTabStop, zoom is passed and the new element goes before defaultTabStop. If each child
    // is in the list, `before` stays empty and the element is appended.
    if (std::find(BEFORE_TRACK_REVISIONS.begin(), BEFORE_TRACK_REVISIONS.end(), local) ==
        BEFORE_TRACK_REVISIONS.end()) {
      before = c;
      break;
    }
  }
  // The loop above can stop ahead of a trackRevisions that stands out of order, so the children
  // are searched again before one is added; otherwise the part could end up with two.
  const bool present = [&] {
    for (pugi::xml_node c = settings.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && local_name(c.name()) == "trackRevisions") return true;
    }
    return false;
  }();
  if (!present) {
    const std::string element = prefix + "trackRevisions";
    if (before) {
      settings.insert_child_before(element.c_str(), before);
    } else {
      settings.append_child(element.c_str());
    }
  }
  // Written as UTF-8 whatever it was read as, so a declaration that says otherwise follows.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_declaration && n.attribute("encoding")) n.attribute("encoding").set_value("UTF-8");
  }
  StringWriter writer;
  // The flag only stops pugixml from adding a default declaration; one that was parsed is a node
  // of the tree and is still written.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  document.replace_part(name, std::move(writer.out));
  return true;
}

}  // namespace pactline::docx
