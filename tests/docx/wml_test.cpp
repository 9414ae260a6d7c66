/*
 * Checks how Wml matches element names by prefix and local part, finds a child by name, and tells
 * whether a properties element has text inside. The cases are small XML strings that parse() loads
 * with pugixml; the nodes then go to a Wml built with the prefix under test. pugixml keeps a
 * qualified name as plain text and resolves no namespaces, so the prefix string alone decides what
 * matches. Null nodes go through the same calls and must give a negative answer.
 */
#include "app/docx/wml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pactline::docx {
namespace {

// The children of the root element of `xml`, in order, with declarations and processing
// instructions kept: they carry names as elements do.
struct Parsed {
  // Owns the tree: the nodes in children are handles into it and stay valid only while this
  // document lives.
  pugi::xml_document doc;
  std::vector<pugi::xml_node> children;
};

// Fills an out parameter because gtest's fatal assertions need a function that returns void. A
// failed ASSERT here leaves only this helper, with children still empty. parse_default alone would
// drop processing instructions, and the cases built on them would then test nothing.
void parse(Parsed& out, const std::string& xml) {
  ASSERT_TRUE(out.doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_pi | pugi::parse_declaration));
  for (pugi::xml_node c = out.doc.document_element().first_child(); c; c = c.next_sibling()) out.children.push_back(c);
}

struct NameCase {
  const char* prefix;
  const char* node;   // the root's only child
  const char* local;  // asked for with is()
  bool is;
  const char* local_name;
};

TEST(WmlNames, ElementNamesMatchOnlyWhenPrefixAndLocalPartBothFitExactly) {
  const NameCase cases[] = {
      {"w:", "<w:t/>", "t", true, "t"},
      {"w:", "<w:tab/>", "t", false, "tab"},           // longer than the name asked for
      {"w:", "<w:t/>", "tab", false, "t"},             // shorter
      {"w:", "<w:rPrChange/>", "rPr", false, "rPrChange"},
      {"w:", "<w14:t/>", "t", false, ""},              // another prefix that begins alike
      {"w:", "<w/>", "w", false, ""},                  // shorter than the prefix
      {"w:", "<t/>", "t", false, ""},                  // no prefix where the document uses one
      {"w:", "<?w:t data?>", "t", false, ""},          // a processing instruction is no element
      {"wx:", "<wx:p/>", "p", true, "p"},
      {"wx:", "<w:p/>", "p", false, ""},
      {"", "<p/>", "p", true, "p"},
      {"", "<w:p/>", "p", false, ""},                  // prefixed names are another namespace
      {"", "<?p data?>", "p", false, ""},
      {"", "text", "t", false, ""},                    // character data has no name
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + c.node + " " + c.local);
    Parsed parsed;
    parse(parsed, std::string("<root xmlns:w='u' xmlns:w14='v' xmlns:wx='x'>") + c.node + "</root>");
    // Also ends the test when parse() failed, before children[0] is read.
    ASSERT_EQ(parsed.children.size(), 1u);
    const Wml wml(c.prefix, c.prefix);
    EXPECT_EQ(wml.is(parsed.children[0], c.local), c.is);
    EXPECT_EQ(wml.local_name(parsed.children[0]), std::string_view(c.local_name));
  }
  const Wml wml("w:", "w:");
  EXPECT_FALSE(wml.is(pugi::xml_node(), "t"));
  EXPECT_EQ(wml.local_name(pugi::xml_node()), "");
}

TEST(WmlNames, ChildFindsTheFirstElementOfThatNamePastLookalikes) {
  Parsed parsed;
  parse(parsed,
        "<w:r xmlns:w='u' xmlns:w14='v'><?w:rPr pi?>x<w14:rPr/><w:rPrChange/><w:rPr a='1'/><w:rPr a='2'/></w:r>");
  const Wml wml("w:", "w:");
  const pugi::xml_node found = wml.child(parsed.doc.document_element(), "rPr");
  ASSERT_TRUE(found);
  EXPECT_STREQ(found.attribute("a").value(), "1");
  // "rP" is only the beginning of rPr, so a comparison that stopped at the shorter length would
  // match here.
  EXPECT_FALSE(wml.child(parsed.doc.document_element(), "rP"));
  EXPECT_FALSE(wml.child(pugi::xml_node(), "rPr"));
}

TEST(WmlNames, PropertiesHoldTextOnlyWhereATextRunOrParagraphElementIsInside) {
  struct Case {
    const char* prefix;
    const char* inside;
    bool holds;
  };
  // The element's presence counts, not its content: an empty w:p or w:delInstrText is enough, and
  // so is a w:delText nested inside w:rPrChange. Names that only begin alike, such as w:delInstr
  // or w:instrTextX, do not count.
  const Case cases[] = {
      {"w:", "<w:rFonts/><w:b/><w:sz w:val='20'/>", false},
      {"w:", "<w:tab/><w:del/><w:rStyle/><w:instrTextX/><w:pStyle/>", false},
      {"w:", "<w14:t/><w:delInstr/><?w:t pi?>", false},
      {"w:", "<w:t>a</w:t>", true},
      {"w:", "<w:rPrChange><w:rPr><w:delText>a</w:delText></w:rPr></w:rPrChange>", true},
      {"w:", "<mc:AlternateContent><mc:Choice><w:instrText>x</w:instrText></mc:Choice></mc:AlternateContent>", true},
      {"w:", "<w:b/><w:delInstrText/>", true},
      {"w:", "<w:b><w:r/></w:b>", true},
      {"w:", "<w:p/>", true},
      {"", "<t>a</t>", true},
      {"", "<w:t>a</w:t><rFonts/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + c.inside);
    Parsed parsed;
    parse(parsed, std::string("<rPr xmlns:w='u' xmlns:w14='v' xmlns:mc='m'>") + c.inside + "</rPr>");
    EXPECT_EQ(Wml(c.prefix, c.prefix).holds_text(parsed.doc.document_element()), c.holds);
  }
  EXPECT_FALSE(Wml("w:", "w:").holds_text(pugi::xml_node()));
}

}  // namespace
}  // namespace pactline::docx
