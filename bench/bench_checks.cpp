// The contract checks over the paragraph texts of generated contracts, by size: the time
// should grow linearly with the paragraphs.
#include <benchmark/benchmark.h>

#include "app/docx/document.h"
#include "app/services/checks/contract_checker.h"
#include "tests/support/generated_contract.h"

namespace {

void BM_CheckContract(benchmark::State& state) {
  const auto doc = pactline::docx::WordDocument::from_bytes(pactline::testing::generated_contract(static_cast<int>(state.range(0))));
  std::vector<std::string> texts;
  for (const auto& p : doc.paragraphs()) texts.push_back(p.text());
  state.counters["paragraphs"] = static_cast<double>(texts.size());
  std::size_t found = 0;
  for (auto _ : state) {
    found = pactline::checks::check_contract(texts).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(found);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(texts.size()));
}
BENCHMARK(BM_CheckContract)->Arg(500)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
