// Each shape at a size where a step quadratic in it takes minutes while a linear one takes
// well under a second: the test's time limit (tests/CMakeLists.txt), generous for a shared
// machine and a sanitizer build, is what fails a superlinear step. The figures themselves
// are the benchmarks' (bench/bench_format.cpp).
#include <gtest/gtest.h>

#include <ostream>

#include "app/docx/document.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/change_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "tests/support/docx_builder.h"
#include "tests/support/slow_shapes.h"

namespace pactline::formatting {
namespace {

using testing::SlowShape;

struct Size {
  SlowShape shape;
  int n;
};

// Sizes at which the quadratic steps these shapes once met took from one to several minutes.
const std::vector<Size> SIZES = {{SlowShape::join_chain, 16000},
                                 {SlowShape::many_runs, 50000},
                                 {SlowShape::blank_runs, 50000},
                                 {SlowShape::blank_text, 100000},
                                 {SlowShape::empty_groups, 20000}};

void PrintTo(const Size& size, std::ostream* os) {
  for (const auto& s : testing::slow_shapes()) {
    if (s.shape == size.shape) *os << s.name << " of " << size.n;
  }
}

class SlowInputs : public ::testing::TestWithParam<Size> {};

TEST_P(SlowInputs, tracked_and_plain_save_apply_everything_and_keep_the_wording) {
  const std::string bytes = testing::docx_from_body(testing::slow_shape_body(GetParam().shape, GetParam().n));
  const auto source = docx::WordDocument::from_bytes(bytes);
  auto candidates = analyzers::DocumentAnalyzer().analyze(source, nlohmann::ordered_json::object(),
                                                          nlohmann::ordered_json::object());
  for (auto& c : candidates) c.enabled = true;
  ASSERT_FALSE(candidates.empty());
  const services::Wording wording = services::document_wording(source);

  auto plain = source.clone();
  const FormattingResult result = apply_all(plain, candidates);
  EXPECT_EQ(result.failed, 0);
  EXPECT_TRUE(services::check_wording_against(wording, plain.to_bytes()).same);

  auto tracked = source.clone();
  const TrackedResult out = apply_all_tracked(tracked, candidates, default_stamp());
  EXPECT_EQ(out.result.applied, result.applied);
  EXPECT_EQ(out.result.failed, 0);
  EXPECT_TRUE(out.skipped.empty());
  EXPECT_TRUE(services::check_wording_against(wording, tracked.to_bytes()).same);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SlowInputs, ::testing::ValuesIn(SIZES), [](const auto& info) {
  for (const auto& s : testing::slow_shapes()) {
    if (s.shape == info.param.shape) return std::string(s.name);
  }
  return std::string("shape");
});

}  // namespace
}  // namespace pactline::formatting
