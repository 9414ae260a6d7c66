// The whole analysis of a generated 10,000-paragraph contract.
#include <benchmark/benchmark.h>

#include "app/core/display_model.h"
#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "tests/support/generated_contract.h"

namespace {

void BM_AnalyzeContract(benchmark::State& state) {
  const auto doc = pactline::docx::WordDocument::from_bytes(pactline::testing::generated_contract(1000));
  state.counters["paragraphs"] = static_cast<double>(doc.paragraph_count());
  const pactline::analyzers::DocumentAnalyzer analyzer;
  const auto options = nlohmann::ordered_json::object();
  std::size_t found = 0;
  for (auto _ : state) {
    found = analyzer.analyze(doc, options, nlohmann::ordered_json::object()).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["candidates"] = static_cast<double>(found);
}
BENCHMARK(BM_AnalyzeContract)->Unit(benchmark::kMillisecond);

// What the window does per import and per toggle: extract the model, then apply every candidate virtually.
void BM_ExtractAndApplyVirtually(benchmark::State& state) {
  const auto doc = pactline::docx::WordDocument::from_bytes(pactline::testing::generated_contract(1000));
  auto candidates = pactline::analyzers::DocumentAnalyzer().analyze(doc, nlohmann::ordered_json::object(),
                                                                    nlohmann::ordered_json::object());
  for (auto& c : candidates) c.enabled = true;
  for (auto _ : state) {
    const auto original = pactline::core::extract_display_model(doc);
    benchmark::DoNotOptimize(pactline::core::apply_candidates_virtually(original, candidates));
  }
}
BENCHMARK(BM_ExtractAndApplyVirtually)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
