// The whole analysis of a generated 10,000-paragraph contract.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/core/display_model.h"
#include "app/core/document_structure.h"
#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/formatting/virtual_model.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"

namespace {

// The contract is generated and parsed before the loop, so only analyze() and the destruction of
// its result are timed.
void BM_AnalyzeContract(benchmark::State& state) {
  const auto doc = pactline::docx::WordDocument::from_bytes(pactline::testing::generated_contract(1000));
  state.counters["paragraphs"] = static_cast<double>(doc.paragraph_count());
  const pactline::analyzers::DocumentAnalyzer analyzer;
  const auto options = nlohmann::ordered_json::object();
  // Lives outside the loop so that the count of the last pass can be reported once timing has
  // ended.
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
  // The candidates are worked out once, untimed; the loop measures only what follows from having
  // them.
  auto candidates = pactline::analyzers::DocumentAnalyzer().analyze(doc, nlohmann::ordered_json::object(),
                                                                    nlohmann::ordered_json::object());
  // Protected candidates are switched on without unlock(), unlike in perf_contract(), so the two
  // virtual benchmarks differ in more than their documents.
  for (auto& c : candidates) c.enabled = true;
  for (auto _ : state) {
    // Both steps fall in one iteration, so the reported time is their sum.
    benchmark::DoNotOptimize(pactline::core::extract_display_model(doc));
    benchmark::DoNotOptimize(pactline::formatting::apply_candidates_virtually(doc, candidates));
  }
}
BENCHMARK(BM_ExtractAndApplyVirtually)->Unit(benchmark::kMillisecond);

// The right pane per toggle on the 1,000-article contract of ../shared/perf, every candidate on:
// the formatters applied to a copy of the document, and the copy alone.
struct PerfContract {
  // The candidates come from analyzing this very document, so the two are kept and passed on
  // together.
  pactline::docx::WordDocument doc;
  std::vector<pactline::core::FormattingCandidate> candidates;
};

// Loads and analyzes the contract on the first call and hands the same read-only object to later
// callers, which must not delete it. Returns null when corpus_dir() is empty, and that null is
// remembered too, so callers check before use.
const PerfContract* perf_contract() {
  // The library may call a benchmark function several times to settle its iteration count; the
  // static keeps that from repeating the load. The lambda names its return type because nullptr
  // and make_unique would otherwise deduce different ones.
  static const std::unique_ptr<PerfContract> contract = []() -> std::unique_ptr<PerfContract> {
    const std::string dir = pactline::testing::corpus_dir();
    if (dir.empty()) return nullptr;
    auto doc = pactline::docx::WordDocument::open(dir + "/../perf/contract_1000.docx");
    auto candidates = pactline::analyzers::DocumentAnalyzer().analyze(
        doc, nlohmann::ordered_json::parse(R"({"margin_policy": "report"})"), nlohmann::ordered_json::object());
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
    // The analysis has to be finished by now, since doc is moved from here.
    return std::make_unique<PerfContract>(PerfContract{std::move(doc), std::move(candidates)});
  }();
  return contract.get();
}

// The first call of perf_contract() pays for loading and analysis, but before the loop, so it
// stays out of the timing.
void BM_VirtualByFormattersOnCopy(benchmark::State& state) {
  const PerfContract* contract = perf_contract();
  if (!contract) return state.SkipWithError("../shared/perf is missing");
  for (auto _ : state) {
    benchmark::DoNotOptimize(pactline::formatting::apply_candidates_virtually(contract->doc, contract->candidates));
  }
  state.counters["candidates"] = static_cast<double>(contract->candidates.size());
}
BENCHMARK(BM_VirtualByFormattersOnCopy)->Unit(benchmark::kMillisecond);

// The baseline for BM_VirtualByFormattersOnCopy: the difference between the two times is roughly
// the cost of the formatters. Destroying each clone is timed as well.
void BM_CloneOnly(benchmark::State& state) {
  const PerfContract* contract = perf_contract();
  if (!contract) return state.SkipWithError("../shared/perf is missing");
  for (auto _ : state) benchmark::DoNotOptimize(contract->doc.clone());
}
BENCHMARK(BM_CloneOnly)->Unit(benchmark::kMillisecond);

// The analysis and the structural reading alone on the generated contracts of ../shared/perf
// (1,000 to 20,000 articles): the time per paragraph must stay flat as the contract grows.
void BM_AnalyzePerfContract(benchmark::State& state) {
  const std::string dir = pactline::testing::corpus_dir();
  if (dir.empty()) return state.SkipWithError("../shared/perf is missing");
  // The argument picks the file, so 5000 opens contract_5000.docx; each size registered below
  // needs its own file.
  const auto doc =
      pactline::docx::WordDocument::open(dir + "/../perf/contract_" + std::to_string(state.range(0)) + ".docx");
  const pactline::analyzers::DocumentAnalyzer analyzer;
  const auto options = nlohmann::ordered_json::object();
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyzer.analyze(doc, options, nlohmann::ordered_json::object()).size());
  }
  // Inverting the rate gives seconds per paragraph, the measured time divided by iterations times
  // paragraphs: 2 s for 10 iterations over 20,000 paragraphs is 10 microseconds.
  state.counters["ns_per_paragraph"] = benchmark::Counter(
      static_cast<double>(doc.paragraph_count()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// With linear growth the time per iteration rises with the paragraph count while the counter above
// holds still.
BENCHMARK(BM_AnalyzePerfContract)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_StructurePerfContract(benchmark::State& state) {
  const std::string dir = pactline::testing::corpus_dir();
  if (dir.empty()) return state.SkipWithError("../shared/perf is missing");
  const auto doc =
      pactline::docx::WordDocument::open(dir + "/../perf/contract_" + std::to_string(state.range(0)) + ".docx");
  // The texts are copied out beforehand, so reading them from the document does not count towards
  // the structural reading.
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < doc.paragraph_count(); ++i) texts.push_back(doc.paragraph(i).text());
  // The constructor runs anew in every iteration; passing size() to DoNotOptimize keeps its result
  // in use.
  for (auto _ : state) benchmark::DoNotOptimize(pactline::core::DocumentStructure(texts).size());
  state.counters["ns_per_paragraph"] = benchmark::Counter(
      static_cast<double>(texts.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StructurePerfContract)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
