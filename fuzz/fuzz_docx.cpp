// Input bytes as a whole .docx file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pactline::fuzz::run_pipeline(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
