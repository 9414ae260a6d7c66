// The line-break rule's plan of joins, with the structural reading it reads, on generated
// contracts of growing length: the time per paragraph stays flat.
#include <benchmark/benchmark.h>

#include "app/docx/document.h"
#include "app/services/analyzers/break_analyzer.h"
#include "app/services/analyzers/empty_paragraph_analyzer.h"
#include "app/services/analyzers/paragraph_record.h"
#include "tests/support/generated_contract.h"

namespace {

// Parsing the contract stays outside the loop; what is timed is the building of the records and
// both analyzers' passes over them.
void BM_JoinsAndEmptiesPerParagraph(benchmark::State& state) {
  const auto doc = pactline::docx::WordDocument::from_bytes(
      pactline::testing::generated_contract(static_cast<int>(state.range(0))));
  const pactline::analyzers::StyleOptions options;
  std::size_t found = 0;
  for (auto _ : state) {
    // Built inside the loop so that its cost counts, and only once per pass because both analyzers
    // read the same records.
    const pactline::analyzers::ParagraphRecords records(doc);
    found = pactline::analyzers::BreakAnalyzer().analyze_records(records, options).size() +
            pactline::analyzers::EmptyParagraphAnalyzer().analyze_records(records, options).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["candidates"] = static_cast<double>(found);
  // Seconds per paragraph for the two rules together: 1 s for 5 iterations over 10,000 paragraphs
  // gives 20 microseconds. A value that climbs from one size to the next means growth faster than
  // linear.
  state.counters["per_paragraph"] = benchmark::Counter(
      static_cast<double>(doc.paragraph_count()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JoinsAndEmptiesPerParagraph)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
