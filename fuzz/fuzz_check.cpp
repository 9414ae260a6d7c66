// Input bytes as a whole .docx (when they start as a zip does) or as the lines of a contract,
// for the checks of `pactline check`: numbering, citations, notation, definitions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pactline::fuzz::run_check(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
