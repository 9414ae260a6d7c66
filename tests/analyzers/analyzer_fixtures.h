#pragma once

#include <string>
#include <string_view>

#include "app/docx/document.h"
#include "tests/support/docx_builder.h"

namespace pactline::testing {

// <w:p> with one plain run per text (an empty text gives a paragraph without runs).
inline std::string para(std::string_view text, std::string_view ppr = "") {
  std::string p = "<w:p>";
  if (!ppr.empty()) p += "<w:pPr>" + std::string(ppr) + "</w:pPr>";
  if (!text.empty()) p += "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
  return p + "</w:p>";
}

inline docx::WordDocument doc_of(std::string_view body) { return docx::WordDocument::from_bytes(docx_from_body(body)); }

}  // namespace pactline::testing
