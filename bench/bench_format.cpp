// apply_and_save of a generated 1,000-article contract with every candidate switched on.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/analyzers/break_analyzer.h"
#include "app/services/change_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "tests/support/docx_builder.h"
#include "tests/support/generated_contract.h"
#include "tests/support/slow_shapes.h"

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

// One paragraph of n runs in two fonts and two sizes: a font or size candidate for about
// half of them. The time per run must stay flat as n grows.
void BM_FormatOneParagraphOfManyRuns(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::string body = "<w:p>";
  for (int i = 0; i < n; ++i) {
    body += i % 2 ? "<w:r><w:rPr><w:rFonts w:ascii=\"Century\"/><w:sz w:val=\"24\"/></w:rPr><w:t>甲</w:t></w:r>"
                  : "<w:r><w:rPr><w:rFonts w:ascii=\"ＭＳ 明朝\"/><w:sz w:val=\"21\"/></w:rPr><w:t>乙</w:t></w:r>";
  }
  body += "</w:p>";
  const auto source = docx::WordDocument::from_bytes(testing::docx_from_body(body));
  const auto candidates = analyzers::DocumentAnalyzer().analyze(source, nlohmann::ordered_json::object(),
                                                                nlohmann::ordered_json::object());
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = source.clone();
    state.ResumeTiming();
    benchmark::DoNotOptimize(formatting::apply_all(doc, candidates));
  }
  state.counters["candidates"] = static_cast<double>(candidates.size());
  state.SetComplexityN(n);
}
BENCHMARK(BM_FormatOneParagraphOfManyRuns)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();
// Lines broken mid-sentence, every pair joinable, followed by as many paragraphs
// that stay: joining along the chain and removing paragraphs ahead of a long
// tail must both grow linearly with the number of lines.
void BM_JoinChain(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  std::string body;
  for (int i = 0; i < lines; ++i) body += "<w:p><w:r><w:t>本契約に定める業務の内容は途中で改行された文の一行</w:t></w:r></w:p>";
  for (int i = 0; i < lines; ++i) body += "<w:p><w:r><w:t>この段落は結合されない。</w:t></w:r></w:p>";
  const std::string bytes = testing::docx_from_body(body);
  const auto candidates =
      analyzers::BreakAnalyzer().analyze(docx::WordDocument::from_bytes(bytes), {});
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = docx::WordDocument::from_bytes(bytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(formatting::apply_all(doc, candidates));
  }
  state.counters["joins"] = static_cast<double>(candidates.size());
  state.SetComplexityN(lines);
}
BENCHMARK(BM_JoinChain)->Arg(5000)->Arg(20000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The shapes that once made a step quadratic, tracked (1) and plain (0): the time per
// element must stay flat as n grows, in both modes.
void BM_SlowShape(benchmark::State& state) {
  const auto shape = static_cast<testing::SlowShape>(state.range(0));
  const auto n = static_cast<int>(state.range(1));
  const bool tracked = state.range(2) != 0;
  const auto source = docx::WordDocument::from_bytes(testing::docx_from_body(testing::slow_shape_body(shape, n)));
  auto candidates = analyzers::DocumentAnalyzer().analyze(source, nlohmann::ordered_json::object(),
                                                          nlohmann::ordered_json::object());
  for (auto& c : candidates) c.enabled = true;
  const auto stamp = formatting::default_stamp();
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = source.clone();
    state.ResumeTiming();
    if (tracked) {
      benchmark::DoNotOptimize(formatting::apply_all_tracked(doc, candidates, stamp));
    } else {
      benchmark::DoNotOptimize(formatting::apply_all(doc, candidates));
    }
  }
  for (const auto& s : testing::slow_shapes()) {
    if (s.shape == shape) state.SetLabel(std::string(s.name) + (tracked ? " tracked" : " plain"));
  }
  state.counters["per_element_us"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void slow_shape_args(benchmark::internal::Benchmark* b) {
  for (const auto& s : testing::slow_shapes()) {
    for (const int tracked : {0, 1}) {
      for (const int n : {5000, 20000, 80000}) b->Args({static_cast<int>(s.shape), n, tracked});
    }
  }
}
BENCHMARK(BM_SlowShape)->Apply(slow_shape_args)->Unit(benchmark::kMillisecond);

// The whole save of a generated contract with every candidate on, tracked (1) against
// plain (0), from the file to the saved copy; bench/ratios reads the same from the command
// line with its peak memory (goal: tracked within 1.5x the time and 1.3x the memory).
void BM_SaveTrackedAgainstPlain(benchmark::State& state) {
  testing::TempDir dir;
  const std::string src = PERF_DIR "/contract_1000.docx";
  auto candidates = services::analyze_document(src, nlohmann::ordered_json::object(), nlohmann::ordered_json::object());
  for (auto& c : candidates) {
    if (c.is_protected()) c.unlock();
    c.enabled = true;
  }
  const std::string out = file_utils::path_string(dir.path() / "out");
  const formatting::FormattingEngine engine;
  const auto stamp = formatting::default_stamp();
  for (auto _ : state) {
    const std::string saved = state.range(0) ? formatting::save_with_tracked_changes(src, out, candidates, stamp).result.output_path
                                             : engine.apply_and_save(src, out, candidates).output_path;
    state.PauseTiming();
    fs::remove(file_utils::u8path(saved));
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) ? "tracked" : "plain");
}
BENCHMARK(BM_SaveTrackedAgainstPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two halves of the wording check of a 5,000-article contract: the source's wording,
// read before the formatting changes the tree, and the reading of the saved copy against it.
void BM_WordingCheck(benchmark::State& state) {
  const std::string bytes = file_utils::read_file(file_utils::u8path(PERF_DIR "/contract_5000.docx"));
  const auto document = docx::WordDocument::from_bytes(bytes);
  const services::Wording wording = services::document_wording(document);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(services::document_wording(document));
    } else {
      benchmark::DoNotOptimize(services::check_wording_against(wording, bytes));
    }
  }
  state.SetLabel(state.range(0) == 0 ? "source wording" : "copy against it");
}
BENCHMARK(BM_WordingCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pactline::logging::get_logger().set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
