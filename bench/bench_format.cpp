// apply_and_save of a generated 1,000-article contract with every candidate switched on.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/services/formatting/engine.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"

namespace {

namespace fs = std::filesystem;
using namespace pactline;

void BM_ApplyAndSave(benchmark::State& state) {
  testing::TempDir dir;
  const std::string src = dir.write("contract.docx", testing::generated_contract(1000));
  auto candidates = services::analyze_document(src, nlohmann::ordered_json::object(), nlohmann::ordered_json::object());
  for (auto& c : candidates) {
    if (c.is_protected()) c.unlock();
    c.enabled = true;
  }
  const std::string out = file_utils::path_string(dir.path() / "out");
  const formatting::FormattingEngine engine;
  for (auto _ : state) {
    const auto result = engine.apply_and_save(src, out, candidates);
    state.PauseTiming();
    fs::remove(file_utils::u8path(result.output_path));
    state.ResumeTiming();
  }
  state.counters["candidates"] = static_cast<double>(candidates.size());
}
BENCHMARK(BM_ApplyAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pactline::logging::get_logger().set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
