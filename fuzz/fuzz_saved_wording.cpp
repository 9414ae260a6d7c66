// Input bytes as a whole .docx, formatted, saved in memory and put through the wording check
// of the saved copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pactline::fuzz::run_saved_wording(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
