#pragma once

#include <new>
#include <string>

#include <pugixml.hpp>

namespace pactline::docx {

// Parses `xml` in place into `doc`. A memory that runs out while parsing is reported as
// such (std::bad_alloc) rather than as a malformed part: the user is told to free memory,
// not that the document is broken, and no part is quietly taken for empty.
inline pugi::xml_parse_result parse_in_place(pugi::xml_document& doc, std::string& xml, unsigned options,
                                             pugi::xml_encoding encoding = pugi::encoding_auto) {
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(xml.data(), xml.size(), options, encoding);
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  return parsed;
}

}  // namespace pactline::docx
