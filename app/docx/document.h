#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/docx/paragraph.h"
#include "app/docx/run.h"
#include "app/docx/section.h"

namespace pactline::docx {

// An opened .docx: the package in memory and its parsed main part. The source
// file is read once and never opened for writing.
class WordDocument {
 public:
  // Throws DocxError with a short Japanese message for anything that is not a usable document.
  static WordDocument open(const std::string& path);
  static WordDocument from_bytes(std::string bytes);

  WordDocument(WordDocument&&) noexcept;
  WordDocument& operator=(WordDocument&&) noexcept;
  ~WordDocument();

  // The body's own w:p children, in order; the sequence that paragraph indices count.
  std::size_t paragraph_count() const;
  Paragraph paragraph(std::size_t index) const;
  std::vector<Paragraph> paragraphs() const;
  // True when nothing but white space stands between paragraphs i and i + 1 in
  // the body (no table, content control or other element).
  bool adjacent_in_body(std::size_t index) const;
  // One per w:sectPr: those in paragraph properties, then the body's own.
  std::vector<Section> sections() const;

  // Takes paragraph `index` out of the body.
  void remove_paragraph(std::size_t index);
  // Moves the inline content of paragraph `index + 1` (and its section break, if
  // any) to the end of paragraph `index` and removes the emptied paragraph.
  // Throws DocxError when both paragraphs end a section.
  void move_content_and_remove_next(std::size_t index);

  bool modified() const;
  const std::string& main_part_name() const;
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
