// Input bytes as one part of a package: wherever the wording scan takes them, the parsed tree
// must accept them too and give the same wording.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pugixml.hpp>

#include "app/docx/wording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  const std::string xml(reinterpret_cast<const char*>(data), size);
  pactline::docx::Wording scanned;
  if (!pactline::docx::scan_wording(xml, scanned)) return 0;
  std::string buffer = xml;
  pugi::xml_document doc;
  if (!doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                               pugi::encoding_auto)) {
    std::fprintf(stderr, "scanned what the parser refuses\n");
    std::abort();
  }
  pactline::docx::Wording tree;
  pactline::docx::append_wording(doc, tree);
  if (tree.text != scanned.text || tree.chars != scanned.chars) {
    std::fprintf(stderr, "the scan and the tree read different wording\n");
    std::abort();
  }
  return 0;
}
