// Input bytes as the inside of w:body, wrapped into a valid package, so that
// mutations reach the analyzers and formatters instead of the zip layer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_pipeline.h"
#include "tests/support/docx_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  pactline::fuzz::run_pipeline(
      pactline::testing::docx_from_body(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
