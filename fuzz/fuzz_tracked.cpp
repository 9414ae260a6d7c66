// Input bytes as the inside of w:body, wrapped into a valid package and saved with tracked
// changes: mutations reach the revisions, the ids and the wording check of the copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_pipeline.h"
#include "tests/support/docx_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  pactline::fuzz::run_tracked_pipeline(
      pactline::testing::docx_from_body(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
