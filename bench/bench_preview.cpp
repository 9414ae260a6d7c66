// Drawing a 5,000-paragraph model with markers on every third paragraph, on the
// offscreen platform: the longest single step must stay within one frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <unistd.h>

#include "app/config/settings_manager.h"
#include "app/core/content_report.h"
#include "app/docx/document.h"
#include "app/services/checks/contract_checker.h"
#include "app/services/formatting/virtual_model.h"
#include "app/services/import_service.h"
#include "app/ui/comparison_preview_panel.h"
#include "app/ui/main_window.h"
#include "app/ui/preview_pane.h"
#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace {

using namespace pactline;

void BM_PreviewLongestStep(benchmark::State& state) {
  std::vector<core::ParagraphStyle> styles;
  std::vector<core::FormattingCandidate> candidates;
  for (int i = 0; i < 5000; ++i) {
    core::ParagraphStyle p;
    p.add_run("甲は乙に対し、本契約に定める業務を委託し、乙はこれを受託する。第" + std::to_string(i) + "項",
              core::RunStyle(0, 0, "ＭＳ 明朝", 10.5, i % 10 == 0));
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

// The longest stretch in which the event loop ran nothing: what the user feels as a frozen
// window. Measured in CPU time of the window's thread (a loaded machine stretches the wall
// time of everything) and in wall time.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
    last_cpu_ = thread_cpu_ms();
    timer_.start();
  }
  double longest_ms() const { return longest_ns_ / 1e6; }
  double longest_cpu_ms() const { return longest_cpu_ms_; }

 private:
  void tick() {
    const qint64 now = clock_.nsecsElapsed();
    const double cpu = thread_cpu_ms();
    longest_ns_ = std::max(longest_ns_, now - last_);
    longest_cpu_ms_ = std::max(longest_cpu_ms_, cpu - last_cpu_);
    last_ = now;
    last_cpu_ = cpu;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ns_ = 0;
  double last_cpu_ = 0;
  double longest_cpu_ms_ = 0;
};

// The resident set of this process in MiB (Linux; 0 elsewhere).
double resident_mib() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long pages = 0;
  long resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

std::string perf_contract(int articles) {
  return (std::filesystem::path(PERF_DIR) / ("contract_" + std::to_string(articles) + ".docx")).string();
}

void settle(const ui::MainWindow& window) {
  while (window.preview()->left->render_pending() || window.preview()->right->render_pending()) {
    QCoreApplication::processEvents();
  }
}

// Importing a generated contract into the window: the longest freeze of the event loop
// (from the click to the first drawn page) and the whole time.
void BM_WindowImport(benchmark::State& state) {
  const std::string src = perf_contract(static_cast<int>(state.range(0)));
  testing::TempDir dir;
  config::SettingsManager store(file_utils::path_string(dir.path() / "settings.json"));
  store.data()["auto_open_output"] = false;
  double blocked_ms = 0;
  double blocked_cpu_ms = 0;
  double total_ms = 0;
  double resident = 0;
  double after_switches = 0;
  for (auto _ : state) {
    ui::MainWindow window(store);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    bool done = false;
    QElapsedTimer total;
    total.start();
    StallMeter meter;
    QTimer::singleShot(0, &window, [&] {
      window._import_file(src);
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    total_ms = std::max(total_ms, total.nsecsElapsed() / 1e6);
    blocked_ms = std::max(blocked_ms, meter.longest_ms());
    blocked_cpu_ms = std::max(blocked_cpu_ms, meter.longest_cpu_ms());
    settle(window);
    // The window as the user then sees it: the document shown in both pages, and the memory
    // the import freed given back (in the background).
    QThreadPool::globalInstance()->waitForDone();
    resident = std::max(resident, resident_mib());
    if (window.candidates().empty()) state.SkipWithError("nothing imported");
    // A whole kind switched off and back on: each makes the right-hand model again on a copy of
    // the tree, which must not stay resident once freed.
    const auto kind = window.workbench().positions_of_kind(core::CandidateType::FONT_UNIFY);
    window._on_set_enabled(kind, false);
    window._on_undo();
    settle(window);
    QThreadPool::globalInstance()->waitForDone();
    after_switches = std::max(after_switches, resident_mib());
  }
  state.counters["blocked_ms"] = blocked_ms;
  state.counters["blocked_cpu_ms"] = blocked_cpu_ms;
  state.counters["import_ms"] = total_ms;
  state.counters["resident_mib"] = resident;
  state.counters["resident_after_switches_mib"] = after_switches;
}
BENCHMARK(BM_WindowImport)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A shown window of the benchmarks' size with `src` imported and drawn, its settings in a
// folder of its own.
struct OpenedWindow {
  testing::TempDir dir;
  config::SettingsManager store{file_utils::path_string(dir.path() / "settings.json")};
  ui::MainWindow window{without_auto_open(store)};

  static config::SettingsManager& without_auto_open(config::SettingsManager& settings) {
    settings.data()["auto_open_output"] = false;
    return settings;
  }

  explicit OpenedWindow(const std::string& src) {
    window.resize(1280, 800);
    window.show();
    window._import_file(src);
    settle(window);
  }
};

// Reading a generated contract from its first paragraph to its last with the wheel, many notches
// at a time, the pages moving on stretch by stretch: the longest freeze of the event loop on the way.
void BM_ScrollToEnd(benchmark::State& state) {
  const std::string src = perf_contract(static_cast<int>(state.range(0)));
  OpenedWindow opened(src);
  ui::MainWindow& window = opened.window;
  ui::PreviewPane* left = window.preview()->left;
  double blocked_ms = 0;
  double blocked_cpu_ms = 0;
  int turns = 0;
  for (auto _ : state) {
    left->scroll_to_paragraph(0, 0.0);
    settle(window);
    StallMeter meter;
    while (!left->at_document_end() && turns < 1000000) {
      window.preview()->_on_wheel(-120 * 200, left);
      QCoreApplication::processEvents();
      ++turns;
    }
    blocked_ms = std::max(blocked_ms, meter.longest_ms());
    blocked_cpu_ms = std::max(blocked_cpu_ms, meter.longest_cpu_ms());
    if (!left->has_tag(QString("p%1-left").arg(left->paragraph_count() - 1))) state.SkipWithError("the end was not drawn");
  }
  state.counters["blocked_ms"] = blocked_ms;
  state.counters["blocked_cpu_ms"] = blocked_cpu_ms;
  state.counters["turns"] = turns;
}
BENCHMARK(BM_ScrollToEnd)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A jump from the list of proposals to the last proposal of the document, drawn from the top.
void BM_JumpToLastProposal(benchmark::State& state) {
  const std::string src = perf_contract(static_cast<int>(state.range(0)));
  OpenedWindow opened(src);
  ui::MainWindow& window = opened.window;
  const auto& list = window.candidates();
  std::size_t last = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (list[k].paragraph_index > list[last].paragraph_index) last = k;
  }
  double longest_ms = 0;
  for (auto _ : state) {
    window.preview()->scroll_to_paragraph(0, 0);
    settle(window);
    QElapsedTimer timer;
    timer.start();
    window._on_proposal_activated(last);
    longest_ms = std::max(longest_ms, timer.nsecsElapsed() / 1e6);
  }
  state.counters["longest_ms"] = longest_ms;
  state.counters["paragraph"] = list.empty() ? -1 : list[last].paragraph_index;
}
BENCHMARK(BM_JumpToLastProposal)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The import as the window did it before, all on its own thread: the file parsed three times
// (summary, display model, analysis), the notes, the findings, the right pane's model and
// the first drawing of both pages. The window was frozen for all of it.
void BM_ImportBefore(benchmark::State& state) {
  const std::string src = perf_contract(static_cast<int>(state.range(0)));
  ui::ComparisonPreviewPanel panel(nullptr, {});
  panel.resize(900, 700);
  panel.show();
  double cpu_ms = 0;
  for (auto _ : state) {
    const double cpu_start = thread_cpu_ms();
    const auto imported = services::import_docx(src);
    const auto source = docx::WordDocument::open(src);
    const auto styles = core::extract_display_model(source);
    const auto report = core::build_content_report(source);
    const auto candidates = services::analyze_document(src, nlohmann::ordered_json::object(),
                                                       nlohmann::ordered_json::object());
    const auto findings = checks::check_contract(imported.paragraphs);
    panel.show_documents(styles, formatting::apply_candidates_virtually(source, candidates),
                         core::index_candidates_by_paragraph(candidates));
    benchmark::DoNotOptimize(report);
    benchmark::DoNotOptimize(findings);
    cpu_ms = std::max(cpu_ms, thread_cpu_ms() - cpu_start);
  }
  state.counters["blocked_cpu_ms"] = cpu_ms;  // all of it on the window's thread
}
BENCHMARK(BM_ImportBefore)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One marker click (the handler, with both pages brought up to date) on a paragraph in the
// middle of the drawn part, once for a kind that keeps the paragraph count and once for a removal.
void BM_MarkerClick(benchmark::State& state) {
  const std::string src = perf_contract(static_cast<int>(state.range(0)));
  const bool removal = state.range(1) != 0;
  OpenedWindow opened(src);
  ui::MainWindow& window = opened.window;
  const int drawn = window.preview()->left->paragraph_count();
  std::string id;
  int paragraph = -1;
  for (const auto& c : window.candidates()) {
    const bool is_removal = c.candidate_type == core::CandidateType::REMOVE_EMPTY_PARAGRAPH ||
                            c.candidate_type == core::CandidateType::REMOVE_EXTRA_BREAK;
    if (c.is_locked() || c.is_document_level() || is_removal != removal || c.paragraph_index < drawn / 2) continue;
    id = c.id;
    paragraph = c.paragraph_index;
    break;
  }
  if (id.empty()) {
    state.SkipWithError("no such candidate");
    return;
  }
  window.preview()->left->scroll_to_paragraph(paragraph);
  QCoreApplication::processEvents();
  const bool whole = state.range(2) != 0;
  // The click of before bypasses the workbench, as there was none.
  auto& candidate = const_cast<core::FormattingCandidate&>(*std::find_if(
      window.candidates().begin(), window.candidates().end(), [&](const auto& c) { return c.id == id; }));
  double longest_ms = 0;
  double longest_cpu_ms = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = thread_cpu_ms();
    if (whole) {
      // What a click did before: the whole right model computed again, both pages redrawn.
      candidate.enabled = !candidate.enabled;
      window._refresh_virtual_only();
      window._refresh_summary();
      window._refresh_action_bar();
    } else {
      window._on_candidate_toggle(id);
    }
    longest_ms = std::max(longest_ms, timer.nsecsElapsed() / 1e6);
    longest_cpu_ms = std::max(longest_cpu_ms, thread_cpu_ms() - cpu_start);
    state.PauseTiming();
    settle(window);
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = longest_ms;
  state.counters["longest_cpu_ms"] = longest_cpu_ms;
  state.counters["paragraph"] = paragraph;
}
// Args: articles, removal (1) or not (0), the whole recomputation and redraw of before (1) or
// the click of now (0).
BENCHMARK(BM_MarkerClick)
    ->Args({1000, 0, 1})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 1})
    ->Args({1000, 1, 0})
    ->Args({5000, 0, 1})
    ->Args({5000, 0, 0})
    ->Args({5000, 1, 1})
    ->Args({5000, 1, 0})
    ->Args({20000, 0, 0})
    ->Args({20000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
