#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/docx/node_visitor.h"
#include "app/docx/paragraph.h"
#include "app/docx/run.h"
#include "app/docx/section.h"
#include "app/docx/styles.h"

namespace pactline::docx {

class Package;
// Numbering and outline of a body paragraph: its own w:pPr decides where it sets
// a value, its paragraph style (through w:basedOn) where it does not.
struct ParagraphStructure {
  bool numbered = false;  // shows an automatic number or bullet (numId other than 0)
  bool heading = false;   // outline level 0 to 8
};

// Elements that mark a position, not content: between two body paragraphs they
// do not separate them.
bool is_range_marker(std::string_view local_name);

// Why paragraph i + 1 cannot be joined onto paragraph i: the front ends a section (the back's
// text would move under another page setup), there is no next paragraph, or something other
// than range markers stands between the two.
enum class JoinRefusal { NONE, ENDS_SECTION, NO_NEXT, NOT_ADJACENT };

// An opened .docx: the package in memory and its parsed main part. The source
// file is read once and never opened for writing.
class WordDocument {
 public:
  // Throws DocxError with a short Japanese message for anything that is not a usable document.
  static WordDocument open(const std::string& path, NodeVisitor* visitor = nullptr);
  static WordDocument from_bytes(std::string bytes, NodeVisitor* visitor = nullptr);

  // A deep copy in memory that changes independently of this one.
  WordDocument clone() const;
  // A copy of the body from paragraph `first` through paragraph `last` (with whatever stands
  // between them) and nothing else of the body, for working on one stretch at the cost of
  // its size. Its paragraph 0 is paragraph `first` here. It can be read and changed like a
  // document but never saved.
  WordDocument excerpt(std::size_t first, std::size_t last) const;

  WordDocument(WordDocument&&) noexcept;
  WordDocument& operator=(WordDocument&&) noexcept;
  ~WordDocument();

  // The body's own w:p children, in order; the sequence that paragraph indices count.
  std::size_t paragraph_count() const;
  Paragraph paragraph(std::size_t index) const;
  std::vector<Paragraph> paragraphs() const;
  // True when nothing but white space and range markers stands between
  // paragraphs i and i + 1 in the body (no table, content control or other element).
  bool adjacent_in_body(std::size_t index) const;
  ParagraphStructure structure(std::size_t index) const;
  // The one check of every join, for the analysis and for every save.
  JoinRefusal join_refusal(std::size_t index) const;
  // The paragraph styles of the package, read on first use.
  const StyleSheet& styles() const;
  // One per w:sectPr: those in paragraph properties, then the body's own.
  std::vector<Section> sections() const;

  // Takes paragraph `index` out of the body.
  void remove_paragraph(std::size_t index);
  // Joins paragraph `index + 1` onto paragraph `index`: one paragraph with the
  // front's properties (and the back's section break, if any) holding the front's
  // content, the range markers between the two, then the back's content. Costs
  // the size of the front only, so that a chain joined from its end stays linear.
  // Throws DocxError when join_refusal() names a reason.
  void move_content_and_remove_next(std::size_t index);

  bool modified() const;
  const std::string& main_part_name() const;
  // Read-only access for readers of the body's other content and of the other parts.
  pugi::xml_node body_node() const;
  const Wml& wml() const;
  const Package& package() const;
  // The part that the main part's relationships name with a type ending in `type_suffix`
  // ("/settings"), or "" when none names a part of the package.
  std::string related_part(std::string_view type_suffix) const;
  // Saves `content` as part `name`, an entry of the package other than the main part.
  void replace_part(const std::string& name, std::string content);
  // The package with the changes: untouched entries as they were, the main part
  // re-serialized only when something changed.
  std::string to_bytes() const;
  // Writes a new file at `path`, or at the next free numbered name of `base` (the
  // unnumbered name; `path` when empty) should `path` have been taken meanwhile;
  // never replaces a file. Returns the path written.
  std::string save_new(const std::string& path, const std::string& base = "") const;
  // SHA-256 (hex) of the file's bytes as they were read, to tell whether the
  // source has changed since.
  const std::string& source_digest() const;

 private:
  struct Impl;
  explicit WordDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pactline::docx
