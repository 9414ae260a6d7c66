#include "app/core/preview_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "tests/support/run_specs.h"

namespace pactline::core {
namespace {

using J = AnyValue;

TEST(PreviewStyle, safe_conversions) {
  // Input that can't be converted gives the default; a converted number is cut toward zero and
  // held within the two trailing bounds, so 25 with an upper bound of 18 gives 18.
  EXPECT_EQ(_safe_int(J(), 7), 7);
  EXPECT_EQ(_safe_int(J("abc"), 7), 7);
  EXPECT_EQ(_safe_int(J(std::nan("")), 7), 7);
  EXPECT_EQ(_safe_int(J(std::numeric_limits<double>::infinity()), 7), 7);
  EXPECT_EQ(_safe_int(J("12"), 7), 12);
  EXPECT_EQ(_safe_int(J(10.9), 7), 10);
  EXPECT_EQ(_safe_int(J(-2.7), 7), -2);
  EXPECT_EQ(_safe_int(J(25), 7, std::nullopt, 18), 18);
  EXPECT_EQ(_safe_int(J(), 99, 0, 18), 99);  // the default is not clamped
  EXPECT_DOUBLE_EQ(_safe_float(J(0.2), 1.0, 0.5, 3.0), 0.5);
  EXPECT_DOUBLE_EQ(_safe_float(J("x"), 1.0, 0.5, 3.0), 1.0);
  // At 9525 EMU a pixel, 457200 gives 48; a negative length gives 0.
  EXPECT_EQ(_safe_emu_to_px(J(9525)), 1);
  EXPECT_EQ(_safe_emu_to_px(J(457200)), 48);
  EXPECT_EQ(_safe_emu_to_px(J(0)), 0);
  EXPECT_EQ(_safe_emu_to_px(J(-5)), 0);
  EXPECT_EQ(_safe_emu_to_px(J()), 0);
  EXPECT_EQ(_safe_font_family(J()), "Yu Gothic UI");
  EXPECT_EQ(_safe_font_family(J("  ")), "Yu Gothic UI");
  EXPECT_EQ(_safe_font_family(J(std::string(81, 'a'))), "Yu Gothic UI");
  EXPECT_EQ(_safe_font_family(J("MS\tGothic")), "Yu Gothic UI");
  EXPECT_EQ(_safe_font_family(J(std::string(80, 'a'))), std::string(80, 'a'));
  EXPECT_EQ(_safe_font_family(J(12)), "Yu Gothic UI");
}

// Products are rounded with halves going to the even number: 15 at 90 is 13.5 and gives 14, but 15
// at 110 is 16.5 and gives 16.
TEST(PreviewStyle, zoom_table) {
  const int bases[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const int at90[] = {7, 8, 9, 10, 11, 12, 13, 14, 14, 15, 16};
  const int at110[] = {9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20};
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(bases[i]);
    EXPECT_EQ(_scaled(bases[i], 90), at90[i]);
    EXPECT_EQ(_scaled(bases[i], 100), bases[i]);
    EXPECT_EQ(_scaled(bases[i], 110), at110[i]);
  }
  EXPECT_EQ(_scaled(8, 50), 7);
}

ParagraphStyle with_run(std::optional<double> size, std::optional<bool> bold = std::nullopt) {
  ParagraphStyle p;
  p.add_run("本文", RunStyle(0, 0, std::nullopt, size, bold));
  return p;
}

TEST(PreviewStyle, worked_values) {
  const std::string family = "Noto Sans CJK JP";
  auto size_of = [&](ParagraphStyle p, int zoom = 100) { return _compute_paragraph_style(0, p, zoom, family).font_size; };
  // 10.5 is rounded to 10 before the zoom: at 110 that gives 11, while zooming 10.5 itself gives
  // 11.55, which would round to 12.
  EXPECT_EQ(size_of(with_run(10.5)), 10);
  EXPECT_EQ(size_of(with_run(10.5), 90), 9);
  EXPECT_EQ(size_of(with_run(10.5), 110), 11);
  EXPECT_EQ(size_of(with_run(20)), 18);
  EXPECT_EQ(size_of(with_run(6)), 8);
  EXPECT_EQ(size_of(ParagraphStyle{}), 11);

  struct Row {
    std::optional<double> spacing;
    double size;
    double expected_spacing;
    int extra;
  };
  // 228600 is a length in EMU that arrives in the same field as the multiples; it is clamped to
  // 3.0 and then adds 28 at size 10. Multiples below 1 are kept but add nothing.
  const Row rows[] = {{1.15, 10, 1.15, 2}, {2.0, 11, 2.0, 15}, {228600.0, 10, 3.0, 28}, {3.0, 12, 3.0, 30},
                      {std::nullopt, 11, 1.0, 0}, {0.8, 11, 0.8, 0}};
  for (const Row& row : rows) {
    ParagraphStyle p = with_run(row.size);
    p.line_spacing = row.spacing;
    const auto d = _compute_paragraph_style(0, p, 100, family);
    EXPECT_DOUBLE_EQ(d.line_spacing, row.expected_spacing);
    EXPECT_EQ(d.spacing_extra, row.extra);
  }

  struct Indent {
    std::int64_t emu;
    int px;
  };
  for (const Indent& row : {Indent{266700, 28}, Indent{1143000, 120}, Indent{1200000, 120}, Indent{-133350, 0}}) {
    ParagraphStyle p;
    p.left_indent_emu = row.emu;
    EXPECT_EQ(_compute_paragraph_style(0, p, 100, family).indent_px, row.px) << row.emu;
  }
}

TEST(PreviewStyle, representative_run_family_and_weight) {
  ParagraphStyle p;
  testing::set_runs(p, {{"\u3000", "Other", 20.0, false}, {"見出し", "Yu Gothic UI", 14.0, true}, {"本文", "Meiryo", 9.0, false}});
  const auto d = _compute_paragraph_style(0, p, 100, "Noto Sans CJK JP");
  EXPECT_EQ(d.font_size, 14);
  EXPECT_EQ(d.weight, "bold");
  EXPECT_EQ(d.font_family, "Noto Sans CJK JP");
  p.runs[1].font_name = "Meiryo";
  p.runs[1].bold = std::nullopt;
  const auto n = _compute_paragraph_style(0, p, 100, "X");
  EXPECT_EQ(n.font_family, "Meiryo");
  EXPECT_EQ(n.weight, "normal");
  // Word's pair of faces: the East Asian one draws a contract's text.
  p.runs[1].font_name = "Century";
  p.runs[1].latin_font = "Century";
  p.runs[1].east_asia_font = "Meiryo";
  EXPECT_EQ(_compute_paragraph_style(0, p, 100, "X").font_family, "Meiryo");
}

// Only the leading bold runs are drawn bold when a later visible run is not.
TEST(PreviewStyle, bold_covers_the_leading_bold_runs_only) {
  struct Row {
    const char* name;
    std::string before;  // text ahead of the runs, a hyperlink's
    std::vector<testing::RunSpec> runs;
    std::size_t bold_bytes;
  };
  const testing::RunSpec number{"第一条", std::nullopt, std::nullopt, true};
  const testing::RunSpec clause{"\u3000この法律は、", std::nullopt, std::nullopt, std::nullopt};
  const testing::RunSpec gap{"\u3000", std::nullopt, std::nullopt, false};
  const Row rows[] = {
      {"number bold, clause not", "", {number, clause}, std::string("第一条").size()},
      {"a blank run after the number is not bold", "", {number, gap, clause}, std::string("第一条").size()},
      {"all bold", "", {number, number}, 0},
      {"hyperlink text before the runs", "参照", {number, clause}, 0},
      {"not bold at all", "", {clause}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParagraphStyle p;
    p.text = row.before;
    for (const testing::RunSpec& r : row.runs) p.add_run(r.text, testing::looks_of(r));
    EXPECT_EQ(_compute_paragraph_style(0, p, 100, "X").bold_bytes, row.bold_bytes);
  }
}

}  // namespace
}  // namespace pactline::core

#include <spdlog/sinks/ostream_sink.h>

#include "app/utils/logger.h"

namespace pactline::core {
namespace {

TEST(PreviewStyle, clamped_values_are_logged) {
  std::ostringstream captured;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
  sink->set_pattern("%v");
  auto& logger = logging::get_logger();
  // The sink writes to a local stream, so it must come off the shared logger before this test
  // returns.
  logger.sinks().push_back(sink);
  ParagraphStyle p = with_run(20.0);
  p.line_spacing = 228600.0;
  p.left_indent_emu = 1200000;
  _compute_paragraph_style(3, p, 100, "F");
  // Rounding 10.5 to 10 and an indent of exactly 120 pixels are not clamps, so paragraph 4 logs
  // nothing.
  ParagraphStyle quiet = with_run(10.5);
  quiet.left_indent_emu = 1143000;
  _compute_paragraph_style(4, quiet, 100, "F");
  ParagraphStyle negative;
  negative.left_indent_emu = -133350;
  _compute_paragraph_style(5, negative, 100, "F");
  logger.sinks().pop_back();
  EXPECT_EQ(captured.str(),
            "preview clamp: paragraph=3 size_pt=20.0 -> base=18 scaled=18\n"
            "preview clamp: paragraph=3 line_spacing=228600.0 -> 3.0\n"
            "preview clamp: paragraph=3 left_indent_emu=1200000 (est_px=125) -> 120\n"
            "preview clamp: paragraph=5 left_indent_emu=-133350 (est_px=-14) -> 0\n");
}

}  // namespace
}  // namespace pactline::core
