/*
 * Finds, reads and writes WordprocessingML nodes under whatever prefix the document binds to the
 * main namespace. find_wml_prefixes takes an element and an attribute prefix from the root, in the
 * order the Wml constructor expects them, and the lookups build or compare qualified names with
 * these. Writers look for an existing node first and create one only when it is missing, with
 * property() keeping the schema order. They are const and leave the modified flag alone, so code
 * that changes the tree through them has to call mark_modified itself.
 */
#include "app/docx/wml.h"

#include <array>
#include <charconv>
#include <cstring>

namespace pactline::docx {

namespace {

// Schema order of the children of w:pPr and w:rPr; Word rejects some files
// whose property children are out of order.
constexpr std::array<std::string_view, 36> PPR_ORDER = {
    "pStyle",        "keepNext",     "keepLines",   "pageBreakBefore", "framePr",     "widowControl",
    "numPr",         "suppressLineNumbers", "pBdr", "shd",             "tabs",        "suppressAutoHyphens",
    "kinsoku",       "wordWrap",     "overflowPunct", "topLinePunct",  "autoSpaceDE", "autoSpaceDN",
    "bidi",          "adjustRightInd", "snapToGrid", "spacing",        "ind",         "contextualSpacing",
    "mirrorIndents", "suppressOverlap", "jc",       "textDirection",   "textAlignment", "textboxTightWrap",
    "outlineLvl",    "divId",        "cnfStyle",    "rPr",             "sectPr",      "pPrChange",
};
// The position in the list is the rank property() compares, so entries must not be moved. Some
// names stand in both lists at different ranks: "spacing" is 21 for paragraphs and 19 for runs.
constexpr std::array<std::string_view, 40> RPR_ORDER = {
    "rStyle", "rFonts",    "b",         "bCs",     "i",      "iCs",      "caps",      "smallCaps",
    "strike", "dstrike",   "outline",   "shadow",  "emboss", "imprint",  "noProof",   "snapToGrid",
    "vanish", "webHidden", "color",     "spacing", "w",      "kern",     "position",  "sz",
    "szCs",   "highlight", "u",         "effect",  "bdr",    "shd",      "fitText",   "vertAlign",
    "rtl",    "cs",        "em",        "lang",    "eastAsianLayout", "specVanish", "oMath", "rPrChange",
};

// Rank of a name in its list, or -1 when it is not there. As the rank of an existing child, -1 is
// never greater than a known rank, so property() steps over such a child.
template <std::size_t N>
int rank(const std::array<std::string_view, N>& order, std::string_view local) {
  for (std::size_t i = 0; i < N; ++i) {
    if (order[i] == local) return static_cast<int>(i);
  }
  return -1;
}

// The local names of text, runs and paragraphs, told apart by their first character so that
// the names of the many property elements are settled there.
bool holds_text_name(const char* local) {
  // The one-letter names need an exact end: "tab" and "rPr" fail at their second character. An
  // empty name falls to the default.
  switch (local[0]) {
    case 't': return local[1] == '\0';
    case 'r': return local[1] == '\0';
    case 'p': return local[1] == '\0';
    case 'd': return wml_detail::spells(local, "delText") || wml_detail::spells(local, "delInstrText");
    case 'i': return wml_detail::spells(local, "instrText");
    default: return false;
  }
}

}  // namespace

// Accepts a whole decimal number with blanks or tabs around it and nothing else: " 240 " gives
// 240, while "12.5" stops at the point and gives nothing. Empty input and values beyond 64 bits
// give nothing too.
std::optional<std::int64_t> parse_int(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus sign, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> twips_to_emu(std::optional<std::int64_t> twips) {
  constexpr std::int64_t LIMIT = 1'000'000'000;  // about 800 km of paper
  // Both ends are checked before multiplying: at the limit the product is 635,000,000,000, far
  // inside 64 bits. An ordinary value such as 1440 twips, one inch, becomes 914,400 EMU.
  if (!twips || *twips > LIMIT || *twips < -LIMIT) return std::nullopt;
  return *twips * 635;
}

// Elements and attributes get separate prefixes because a default namespace does not apply to
// attributes. A root "document" with both xmlns and xmlns:w bound to the main namespace gives ""
// and "w:"; a root "w:document" with xmlns:w gives "w:" for both.
std::optional<std::pair<std::string, std::string>> find_wml_prefixes(pugi::xml_node root) {
  bool found = false;
  const std::string_view name = root.name();
  const auto colon = name.find(':');
  const std::string root_prefix = colon == std::string_view::npos ? "" : std::string(name.substr(0, colon));
  std::string attribute_prefix;
  for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view an = a.name();
    const std::string_view uri = a.value();
    if (uri != WML_TRANSITIONAL && uri != WML_STRICT) continue;
    if (an == "xmlns") {
      if (root_prefix.empty()) found = true;
    } else if (an.rfind("xmlns:", 0) == 0) {
      const std::string prefix(an.substr(6));
      // The first prefix bound to the namespace is only a fallback for attributes. The root's own
      // prefix replaces it below, and later bindings then find the string filled and leave it.
      if (attribute_prefix.empty()) attribute_prefix = prefix + ":";
      if (prefix == root_prefix) {
        found = true;
        attribute_prefix = prefix + ":";
      }
    }
  }
  if (!found) return std::nullopt;
  return std::make_pair(root_prefix.empty() ? std::string() : root_prefix + ":", attribute_prefix);
}

std::string Wml::element(std::string_view local) const { return element_prefix_ + std::string(local); }
std::string Wml::attribute(std::string_view local) const { return attribute_prefix_ + std::string(local); }

// Looks at direct children only and returns the first match, or an empty node that callers can
// test.
pugi::xml_node Wml::child(pugi::xml_node parent, std::string_view local) const {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (is(c, local)) return c;
  }
  return {};
}

pugi::xml_attribute Wml::attr(pugi::xml_node node, std::string_view local) const {
  if (!node) return {};
  // Every property read comes here: the qualified name is put together on the stack.
  char name[64];
  // The strict comparison leaves one byte for the terminating NUL, which `local` need not have.
  // Longer names take the allocating path below, with the same result.
  if (attribute_prefix_.size() + local.size() < sizeof name) {
    std::memcpy(name, attribute_prefix_.data(), attribute_prefix_.size());
    std::memcpy(name + attribute_prefix_.size(), local.data(), local.size());
    name[attribute_prefix_.size() + local.size()] = '\0';
    return node.attribute(name);
  }
  return node.attribute(attribute(local).c_str());
}

// Keeps a missing attribute apart from an empty one: the first is absent, the second an empty
// string.
std::optional<std::string> Wml::attr_value(pugi::xml_node node, std::string_view local) const {
  const pugi::xml_attribute a = attr(node, local);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

std::optional<std::int64_t> Wml::attr_int(pugi::xml_node node, std::string_view local) const {
  const pugi::xml_attribute a = attr(node, local);
  if (!a) return std::nullopt;
  return parse_int(a.value());
}

// An existing attribute keeps its place and only its value changes; a new one goes after the
// others.
void Wml::set_attr(pugi::xml_node node, std::string_view local, std::string_view value) const {
  pugi::xml_attribute a = attr(node, local);
  if (!a) a = node.append_attribute(attribute(local).c_str());
  const std::string_view kept = value.substr(0, value.find('\0'));  // XML holds no NUL: cut there, as ever
  a.set_value(kept.data(), kept.size());
}

void Wml::remove_attr(pugi::xml_node node, std::string_view local) const {
  if (const pugi::xml_attribute a = attr(node, local)) node.remove_attribute(a);
}

// An existing list is returned wherever it stands among the children; only a new one is put in
// front, ahead of the content it applies to.
pugi::xml_node Wml::properties(pugi::xml_node owner, std::string_view local) const {
  if (pugi::xml_node existing = child(owner, local)) return existing;
  return owner.prepend_child(element(local).c_str());
}

// Inserts before the first child that ranks later. Adding "b" (rank 2) to a list holding rFonts
// (1) and sz (23) passes rFonts and lands before sz. Existing children are never reordered.
pugi::xml_node Wml::property(pugi::xml_node props, std::string_view local) const {
  if (pugi::xml_node existing = child(props, local)) return existing;
  const bool is_ppr = is(props, "pPr");
  const int mine = is_ppr ? rank(PPR_ORDER, local) : rank(RPR_ORDER, local);
  const std::string name = element(local);
  if (mine >= 0) {
    for (pugi::xml_node c = props.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view other = local_name(c);
      // An element of another namespace (w14:ligatures, mc:AlternateContent) extends the
      // 2006 properties and follows all of them.
      if (other.empty()) return props.insert_child_before(name.c_str(), c);
      const int theirs = is_ppr ? rank(PPR_ORDER, other) : rank(RPR_ORDER, other);
      if (theirs > mine) return props.insert_child_before(name.c_str(), c);
    }
  }
  // Reached when no child has to follow the new one, or when the name is in neither position list
  // used here and so has no rank to compare.
  return props.append_child(name.c_str());
}

// Walks all descendants in document order with a single cursor instead of recursion, so deep
// nesting costs no call stack. The list element itself is not tested, and the first hit ends the
// walk.
bool Wml::holds_text(pugi::xml_node props) const {
  if (!props) return false;
  for (pugi::xml_node n = props.first_child(); n && n != props;) {
    // A node without a name (character data) is no text element.
    if (const char* local = past_prefix(n.name()); local != nullptr && *local != '\0') {
      if (holds_text_name(local) && n.type() == pugi::node_element) return true;
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != props && !n.next_sibling()) n = n.parent();
    // Once the climb is back at `props` the subtree is finished and the loop condition ends the
    // walk. Stepping to a sibling from there would leave the list and count the owner's ordinary
    // text.
    if (n != props) n = n.next_sibling();
  }
  return false;
}

}  // namespace pactline::docx
