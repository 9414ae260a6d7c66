/*
 * Reduces a paragraph or a single run to drawable values: font, size, weight, spacing and indent.
 * Raw values pass through the _safe_ helpers, which replace what is unreadable and clamp what is
 * out of range, and sizes are zoomed only after clamping. Paragraph values come from the first run
 * with visible text, while a run is computed from its own formatting alone. Clamps are logged at
 * once or gathered in a ClampTally, whose entries reach the log only when flush is called.
 */
#include "app/core/preview_style.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include <spdlog/fmt/fmt.h>

#include "app/utils/logger.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {

namespace {

constexpr double EMU_PER_POINT = 12700;

// NaN and infinity can pass through, so callers test isfinite before using the result.
std::optional<double> to_real(const AnyValue& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) return text::parse_number(value.get_ref<const std::string&>());
  return std::nullopt;
}

// The value as the log shows it: 20.0, 1.15, 1200000.
std::string shown(double v) { return AnyValue(v).dump(); }

// The bytes of the leading runs up to the last bold one before the first visible run that is
// not bold, when there is such a run and the text starts with those runs (no hyperlink text
// before them); else 0.
std::size_t bold_prefix(const ParagraphStyle& ps) {
  const std::string_view text(ps.text);
  std::size_t pos = 0;
  std::size_t bold_end = 0;
  for (const RunStyle& r : ps.runs) {
    const std::string_view run_text = ps.text_of(r);
    const bool visible = !text::is_blank(run_text);
    // Anything but an explicit true ends the bold part. Its own text is not compared, only that of
    // the runs before it.
    if (visible && r.bold != true) return bold_end;
    // Offsets hold only while the runs line up with the text. Each match also keeps `pos` within
    // the text, which substr requires.
    if (text.substr(pos, run_text.size()) != run_text) return 0;
    pos += run_text.size();
    // Blank runs move `pos` but not the end of the bold part: a bold 第1条, a blank run and then
    // plain text give 7 bytes.
    if (visible) bold_end = pos;
  }
  return 0;
}

}  // namespace

int _safe_int(const AnyValue& value, int fallback, std::optional<int> lo, std::optional<int> hi) {
  const auto v = to_real(value);
  if (!v || !std::isfinite(*v)) return fallback;
  double t = std::trunc(*v);
  // Bounds come before the int range test, so 1e12 with an upper bound of 18 gives 18, and the
  // fallback only when there is no upper bound. Infinity has already taken the fallback, not a
  // bound.
  if (lo && t < *lo) return *lo;
  if (hi && t > *hi) return *hi;
  if (t > 2147483647.0 || t < -2147483648.0) return fallback;
  return static_cast<int>(t);
}

double _safe_float(const AnyValue& value, double fallback, std::optional<double> lo, std::optional<double> hi) {
  const auto v = to_real(value);
  if (!v || !std::isfinite(*v)) return fallback;
  if (lo && *v < *lo) return *lo;
  if (hi && *v > *hi) return *hi;
  return *v;
}

int _safe_emu_to_px(const AnyValue& emu, int max_px) {
  const auto v = to_real(emu);
  if (!v || !std::isfinite(*v) || *v <= 0) return 0;
  const double px = std::trunc(*v / EMU_PER_INCH * PX_PER_INCH);
  // Compared as a double, so a huge indent never reaches the cast, which would be undefined
  // outside int's range.
  return px > max_px ? max_px : static_cast<int>(px);
}

// A refused name comes back as DEFAULT_FONT_FAMILY; the style functions below take that result as
// their cue to use the caller's default family.
std::string _safe_font_family(const AnyValue& name) {
  if (!name.is_string()) return DEFAULT_FONT_FAMILY;
  const std::string& s = name.get_ref<const std::string&>();
  if (text::is_blank(s) || text::length(s) > FONT_FAMILY_MAX_LEN) return DEFAULT_FONT_FAMILY;
  // The explicit length 4 keeps the leading NUL in the search set; as a plain C string the literal
  // would end there and match nothing.
  if (s.find_first_of(std::string_view("\0\r\n\t", 4)) != std::string::npos) return DEFAULT_FONT_FAMILY;
  return s;
}

int _scaled(int base_size, int zoom_percent) {
  // nearbyint follows the current rounding mode, by default halves to even: 11 at 150 % is 16.5
  // and gives 16.
  const double zoomed = std::nearbyint(static_cast<double>(base_size) * zoom_percent / 100.0);
  return std::max(7, static_cast<int>(zoomed));
}

void ClampTally::add(int pi, const std::string& what) {
  // An existing entry keeps its first paragraph, so a repeated clamp only raises the count.
  auto [it, fresh] = seen_.try_emplace(what, Seen{pi, 0});
  if (fresh) order_.push_back(what);
  ++it->second.count;
}

void ClampTally::flush() {
  auto& log = logging::get_logger();
  // Walks `order_` because the map is sorted by text; this way clamps are logged in the order they
  // first appeared. Both containers are filled and cleared together.
  for (const std::string& what : order_) {
    const Seen& s = seen_[what];
    log.info("preview clamp: {} (paragraphs: {}, first={})", what, s.count, s.first_paragraph);
  }
  seen_.clear();
  order_.clear();
}

RunDisplay _compute_run_style(const RunStyle& run, const ParagraphDisplay& paragraph, int zoom_percent,
                              const std::string& default_family) {
  // Direct formatting only: what a run does not set itself is drawn with the defaults.
  (void)paragraph;
  RunDisplay out;
  out.font_family = default_family;
  if (run.font_name) {
    out.font_family = _safe_font_family(AnyValue(*run.font_name));
    if (out.font_family == DEFAULT_FONT_FAMILY) out.font_family = default_family;
  }
  out.font_size = _scaled(DEFAULT_FONT_SIZE, zoom_percent);
  if (run.size_pt) {
    // The size is truncated before zooming: 10.5 points becomes 10, then 15 at 150 %.
    out.font_size = _scaled(_safe_int(AnyValue(*run.size_pt), DEFAULT_FONT_SIZE, FONT_SIZE_MIN, FONT_SIZE_MAX), zoom_percent);
  }
  out.bold = run.bold == true;
  return out;
}

ParagraphDisplay _compute_paragraph_style(int pi, const ParagraphStyle& ps, int zoom_percent,
                                          const std::string& default_family, ClampTally* tally) {
  auto& log = logging::get_logger();
  const RunStyle* rep = nullptr;
  // Leading blank runs are skipped so that their formatting does not decide the look. With no
  // visible run `rep` stays null and the defaults apply.
  for (const RunStyle& r : ps.runs) {
    if (!text::is_blank(ps.text_of(r))) {
      rep = &r;
      break;
    }
  }
  ParagraphDisplay d;
  // A contract's text is East Asian: its face is the one shown; the read name where it has none.
  const FontName face = rep ? (rep->east_asia_font ? rep->east_asia_font : rep->font_name) : FontName();
  const AnyValue name = face ? AnyValue(*face) : AnyValue();
  d.font_family = _safe_font_family(name);
  if (d.font_family == DEFAULT_FONT_FAMILY) d.font_family = default_family;

  const std::optional<double> raw_size = rep ? rep->size_pt : std::nullopt;
  const int base = _safe_int(raw_size ? AnyValue(*raw_size) : AnyValue(DEFAULT_FONT_SIZE), DEFAULT_FONT_SIZE,
                             FONT_SIZE_MIN, FONT_SIZE_MAX);
  d.font_size = _scaled(base, zoom_percent);
  // Tests the raw size, not the truncated one, so 18.5 is reported although truncation alone
  // already gives 18.
  if (raw_size && (*raw_size < FONT_SIZE_MIN || *raw_size > FONT_SIZE_MAX)) {
    if (tally) {
      // The text leaves out the paragraph number; with it, equal clamps would not merge into one
      // entry.
      tally->add(pi, fmt::format("size_pt={} -> base={} scaled={}", shown(*raw_size), base, d.font_size));
    } else {
      log.info("preview clamp: paragraph={} size_pt={} -> base={} scaled={}", pi, shown(*raw_size), base, d.font_size);
    }
  }

  d.weight = (rep && rep->bold == true) ? "bold" : "normal";
  if (rep && rep->bold == true) d.bold_bytes = bold_prefix(ps);

  if (ps.line_spacing && !ps.line_spacing_is_multiple) {
    // A height the paragraph fixes (EMU): drawn as that many points, not as a multiple.
    const double px = *ps.line_spacing / EMU_PER_POINT * PX_PER_INCH / 72.0 * zoom_percent / 100.0;
    d.exact_line_px = static_cast<int>(std::clamp(std::lround(px), 4L, 400L));
  }
  const bool multiple = !ps.line_spacing || ps.line_spacing_is_multiple;
  const AnyValue raw_spacing = ps.line_spacing && multiple ? AnyValue(*ps.line_spacing) : AnyValue();
  d.line_spacing = _safe_float(ps.line_spacing && multiple ? raw_spacing : AnyValue(1.0), 1.0, LINE_SPACING_MIN,
                               LINE_SPACING_MAX);
  if (ps.line_spacing && multiple && (*ps.line_spacing < LINE_SPACING_MIN || *ps.line_spacing > LINE_SPACING_MAX)) {
    if (tally) {
      tally->add(pi, fmt::format("line_spacing={} -> {}", shown(*ps.line_spacing), shown(d.line_spacing)));
    } else {
      log.info("preview clamp: paragraph={} line_spacing={} -> {}", pi, shown(*ps.line_spacing),
               shown(d.line_spacing));
    }
  }

  // Uses the zoomed size, so the gap grows with the zoom: spacing 1.5 at size 11 gives 7.7, cut to
  // 7. Spacing below 1.0 comes out negative and is raised to 0.
  d.spacing_extra = _safe_int(AnyValue((d.line_spacing - 1.0) * d.font_size * 1.4), 0, SPACING_EXTRA_MIN,
                              SPACING_EXTRA_MAX);

  const AnyValue indent = ps.left_indent_emu ? AnyValue(*ps.left_indent_emu) : AnyValue();
  d.indent_px = _safe_emu_to_px(indent, INDENT_PX_MAX);
  if (ps.left_indent_emu) {
    // Recomputed without limits, since `indent_px` no longer shows whether it was clamped: 1371600
    // EMU is 144 pixels, drawn as 120 and reported.
    const auto estimate = static_cast<long long>(std::trunc(static_cast<double>(*ps.left_indent_emu) / EMU_PER_INCH *
                                                            PX_PER_INCH));
    if (estimate > INDENT_PX_MAX || estimate < INDENT_PX_MIN) {
      if (tally) {
        tally->add(pi, fmt::format("left_indent_emu={} (est_px={}) -> {}", *ps.left_indent_emu, estimate, d.indent_px));
      } else {
        log.info("preview clamp: paragraph={} left_indent_emu={} (est_px={}) -> {}", pi, *ps.left_indent_emu,
                 estimate, d.indent_px);
      }
    }
  }
  return d;
}

}  // namespace pactline::core
