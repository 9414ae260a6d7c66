// By hand: imports a document into the window at a given size, measures the import, the
// drawing of both pages, a marker click, a jump to the last proposal and scrolling to the end
// (the longest stretch the event loop ran nothing, wall and CPU time of the window's thread),
// and saves a picture of the window.
//   window_shot FILE.docx WIDTHxHEIGHT OUT.png [--end]
// --end: the picture shows the end of the document, after the jump to the last proposal.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/config/settings_manager.h"
#include "app/ui/comparison_preview_panel.h"
#include "app/ui/main_window.h"
#include "app/ui/proposal_list.h"
#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace {

using namespace pactline;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The longest gap between two ticks of a 2 ms timer: how long the window did not answer.
class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    reset();
    timer_.start();
  }
  void reset() {
    clock_.start();
    last_ = 0;
    last_cpu_ = thread_cpu_ms();
    longest_ns_ = 0;
    longest_cpu_ms_ = 0;
  }
  void tick() {
    const qint64 now = clock_.nsecsElapsed();
    const double cpu = thread_cpu_ms();
    longest_ns_ = std::max(longest_ns_, now - last_);
    longest_cpu_ms_ = std::max(longest_cpu_ms_, cpu - last_cpu_);
    last_ = now;
    last_cpu_ = cpu;
  }
  double longest_ms() const { return longest_ns_ / 1e6; }
  double longest_cpu_ms() const { return longest_cpu_ms_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ns_ = 0;
  double last_cpu_ = 0;
  double longest_cpu_ms_ = 0;
};

bool drawing(const ui::MainWindow& w) {
  return w.preview()->left->render_pending() || w.preview()->right->render_pending();
}

void report(const char* what, double ms, const StallMeter& meter) {
  std::printf("%-28s %9.1f ms   longest pause %7.1f ms (cpu %7.1f ms)\n", what, ms, meter.longest_ms(),
              meter.longest_cpu_ms());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: window_shot FILE.docx WIDTHxHEIGHT OUT.png [--end]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const std::string src = argv[1];
  int width = 1366;
  int height = 768;
  std::sscanf(argv[2], "%dx%d", &width, &height);
  const bool at_end = argc > 4 && std::string(argv[4]) == "--end";
  testing::TempDir dir;
  config::SettingsManager store(file_utils::path_string(dir.path() / "settings.json"));
  store.data()["auto_open_output"] = false;
  ui::MainWindow window(store);
  window.resize(width, height);
  window.show();
  QCoreApplication::processEvents();

  StallMeter meter;
  QElapsedTimer clock;
  clock.start();
  bool done = false;
  QTimer::singleShot(0, &window, [&] {
    window._import_file(src);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
  report("import (to first page)", clock.nsecsElapsed() / 1e6, meter);
  std::printf("  paragraphs %d, proposals %zu\n", window.preview()->left->paragraph_count(), window.candidates().size());

  meter.reset();
  clock.restart();
  while (drawing(window)) QCoreApplication::processEvents();
  report("drawing both pages", clock.nsecsElapsed() / 1e6, meter);

  // A click on a marker in the middle of the document, and one on the last proposal.
  const auto& list = window.candidates();
  std::string middle;
  for (const auto& c : list) {
    if (!c.is_locked() && !c.is_document_level() && c.paragraph_index >= window.preview()->left->paragraph_count() / 2) {
      middle = c.id;
      break;
    }
  }
  if (!middle.empty()) {
    window._on_finding_activated(list[*window.workbench().find(middle)].paragraph_index);
    QCoreApplication::processEvents();
    meter.reset();
    clock.restart();
    window._on_candidate_toggle(middle);
    QCoreApplication::processEvents();
    report("marker click (middle)", clock.nsecsElapsed() / 1e6, meter);
    window._on_undo();
    QCoreApplication::processEvents();
  }

  if (std::getenv("SHOT_PROBE")) {
    auto* left = window.preview()->left;
    QElapsedTimer t;
    t.start();
    left->show_from(left->paragraph_count() / 2);
    std::printf("probe open sheet %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    left->scroll_to_paragraph(left->paragraph_count() / 2 + 100);
    std::printf("probe scroll in sheet %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    left->scroll_to_paragraph(left->paragraph_count() - 10);
    std::printf("probe scroll to far %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    left->highlight_paragraph(left->paragraph_count() - 10);
    std::printf("probe highlight %.1f ms\n", t.nsecsElapsed() / 1e6);
  }
  // Scrolling to the end with the wheel, many notches at a time, as a reader in a hurry
  // would; drawing goes on between the turns as it does for a reader.
  ui::PreviewPane* left = window.preview()->left;
  left->scroll_to_paragraph(0, 0.0);
  QCoreApplication::processEvents();
  meter.reset();
  clock.restart();
  int steps = 0;
  while (!left->at_document_end() && steps < 200000) {
    window.preview()->_on_wheel(-120 * 200, left);
    QCoreApplication::processEvents();
    ++steps;
  }
  report("scroll to the end (wheel)", clock.nsecsElapsed() / 1e6, meter);
  std::printf("  %d turns of 200 notches, at the end: %s, last paragraph drawn: %s\n", steps,
              left->at_document_end() ? "yes" : "no",
              left->has_tag(QString("p%1-left").arg(left->paragraph_count() - 1)) ? "yes" : "no");

  // The last proposal of the list: its row, its jump.
  if (!list.empty()) {
    std::size_t last = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (list[k].paragraph_index > list[last].paragraph_index) last = k;
    }
    left->scroll_to_paragraph(0, 0.0);
    QCoreApplication::processEvents();
    meter.reset();
    clock.restart();
    window._on_proposal_activated(last);
    QCoreApplication::processEvents();
    report("jump to the last proposal", clock.nsecsElapsed() / 1e6, meter);
    meter.reset();
    clock.restart();
    window._on_proposal_toggle(last);
    QCoreApplication::processEvents();
    report("click on it", clock.nsecsElapsed() / 1e6, meter);
    window._on_undo();
  }
  if (!at_end) {
    window.preview()->left->scrollbar->setValue(0);
    window.preview()->right->scrollbar->setValue(0);
  }
  // The pages take turns: a few turns for what the last moves left due, and the drawing to its end.
  for (int turn = 0; turn < 8; ++turn) QCoreApplication::processEvents();
  while (drawing(window)) QCoreApplication::processEvents();
  window.grab().save(QString::fromLocal8Bit(argv[3]));
  std::printf("saved %s\n", argv[3]);
  return 0;
}
