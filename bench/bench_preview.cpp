// Drawing a 5,000-paragraph model with markers on every third paragraph, on the
// offscreen platform: the longest single step must stay within one frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "app/ui/preview_pane.h"

namespace {

using namespace pactline;

void BM_PreviewLongestStep(benchmark::State& state) {
  std::vector<core::ParagraphStyle> styles;
  std::vector<core::FormattingCandidate> candidates;
  for (int i = 0; i < 5000; ++i) {
    core::ParagraphStyle p;
    p.text = "甲は乙に対し、本契約に定める業務を委託し、乙はこれを受託する。第" + std::to_string(i) + "項";
    p.runs.push_back({p.text, "ＭＳ 明朝", 10.5, i % 10 == 0});
    p.left_indent_emu = 266700;
    p.line_spacing = 1.15;
    styles.push_back(p);
    if (i % 3 == 0) {
      candidates.emplace_back("size:" + std::to_string(i) + ":0", core::CandidateType::FONT_SIZE_UNIFY, i, 0, "", "");
      candidates.emplace_back("space:" + std::to_string(i), core::CandidateType::NORMALIZE_SPACE, i, -1, "", "");
    }
  }
  const auto by_para = core::index_candidates_by_paragraph(candidates);
  ui::PreviewPane pane(nullptr, "変更前（元）", "left", [](const std::string&) {});
  pane.resize(640, 800);
  pane.show();
  double longest_ms = 0;
  double first_ms = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    pane.show_document(styles, by_para);
    first_ms = std::max(first_ms, timer.nsecsElapsed() / 1e6);
    while (pane.render_pending()) {
      timer.restart();
      QCoreApplication::processEvents();
      longest_ms = std::max(longest_ms, timer.nsecsElapsed() / 1e6);
    }
  }
  state.counters["longest_step_ms"] = longest_ms;
  state.counters["first_step_ms"] = first_ms;  // includes clearing the previous document
}
BENCHMARK(BM_PreviewLongestStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
