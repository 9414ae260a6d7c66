// Input bytes as a zip, written again by the package writer with one part replaced.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pactline::fuzz::run_package_writer(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
