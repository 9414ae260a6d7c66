// The display model of a long contract: how long it takes to build and how much of the heap it
// holds, per run and per paragraph (glibc's count of allocated bytes before and after).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <string>

#include "app/core/display_model.h"
#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/formatting/virtual_model.h"

namespace {

using namespace pactline;

void BM_DisplayModel(benchmark::State& state) {
  const std::string path = std::string(PERF_DIR) + "/contract_" + std::to_string(state.range(0)) + ".docx";
  if (!std::filesystem::is_regular_file(path)) {
    state.SkipWithError(("not found: " + path).c_str());
    return;
  }
  const docx::WordDocument document = docx::WordDocument::open(path);
  std::size_t held = 0;
  std::size_t runs = 0;
  std::size_t paragraphs = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    std::vector<core::ParagraphStyle> model = core::extract_display_model(document);
    held = mallinfo2().uordblks - before;
    paragraphs = model.size();
    runs = 0;
    for (const core::ParagraphStyle& p : model) runs += p.runs.size();
    benchmark::DoNotOptimize(model.data());
  }
  state.counters["paragraphs"] = static_cast<double>(paragraphs);
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
  state.counters["bytes_per_run"] = runs ? static_cast<double>(held) / static_cast<double>(runs) : 0;
  state.counters["bytes_per_paragraph"] = paragraphs ? static_cast<double>(held) / static_cast<double>(paragraphs) : 0;
}
BENCHMARK(BM_DisplayModel)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the after model (every candidate on) adds to the heap beside the original model, as the
// window holds both; the second argument 0 leaves the texts unshared, for comparison.
void BM_AfterModel(benchmark::State& state) {
  const std::string path = std::string(PERF_DIR) + "/contract_" + std::to_string(state.range(0)) + ".docx";
  if (!std::filesystem::is_regular_file(path)) {
    state.SkipWithError(("not found: " + path).c_str());
    return;
  }
  const docx::WordDocument document = docx::WordDocument::open(path);
  const core::SharedModel original(core::extract_display_model(document));
  auto candidates = analyzers::DocumentAnalyzer().analyze(document, nlohmann::ordered_json::object(),
                                                          nlohmann::ordered_json::object());
  for (auto& c : candidates) c.enabled = true;
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    formatting::VirtualModel after(document, candidates, state.range(1) ? original : core::SharedModel());
    held = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(after.paragraphs().data());
  }
  state.counters["after_held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_AfterModel)->Args({5000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
