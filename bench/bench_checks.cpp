// The contract checks over the paragraph texts of generated contracts, by size: the time
// should grow linearly with the paragraphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// One paragraph of 「第N条及び前条、」 phrases, by their number: the time should grow linearly with
// the citations, not with the citations times the paragraph.
void BM_CheckCitationsOfOneParagraph(benchmark::State& state) {
  std::string middle;
  for (int i = 0; i < state.range(0); ++i) middle += "第" + std::to_string(i % 9 + 2) + "条及び前条、";
  const std::vector<std::string> texts = {"第1条（目的）", middle + "による。", "第2条（定義）", "本文。"};
  state.counters["bytes"] = static_cast<double>(middle.size());
  for (auto _ : state) benchmark::DoNotOptimize(pactline::checks::check_contract(texts).size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckCitationsOfOneParagraph)->Arg(6000)->Arg(24000)->Arg(96000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One paragraph of definitions and era years, by their number.
void BM_CheckDefinitionsOfOneParagraph(benchmark::State& state) {
  std::string middle;
  for (int i = 0; i < state.range(0); ++i) middle += "甲（以下「用語" + std::to_string(i) + "」という。）は令和7年、";
  const std::vector<std::string> texts = {"第1条（目的）", middle + "による。", "第2条（定義）", "本文。"};
  for (auto _ : state) benchmark::DoNotOptimize(pactline::checks::check_contract(texts).size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckDefinitionsOfOneParagraph)->Arg(6000)->Arg(24000)->Arg(96000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
