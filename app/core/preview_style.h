#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <array>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/display_model.h"

// Turns a paragraph of the display model into the few values a preview pane
// draws, clamping whatever a document holds into sane ranges.
namespace pactline::core {

inline constexpr const char* DEFAULT_FONT_FAMILY = "Yu Gothic UI";
inline constexpr int DEFAULT_FONT_SIZE = 11;
inline constexpr int FONT_SIZE_MIN = 8;
inline constexpr int FONT_SIZE_MAX = 18;
inline constexpr double LINE_SPACING_MIN = 0.5;
inline constexpr double LINE_SPACING_MAX = 3.0;
inline constexpr int SPACING_EXTRA_MIN = 0;
inline constexpr int SPACING_EXTRA_MAX = 30;
inline constexpr int INDENT_PX_MIN = 0;
inline constexpr int INDENT_PX_MAX = 120;  // 1.25 inch at 96 pixels per inch
inline constexpr std::size_t FONT_FAMILY_MAX_LEN = 80;
inline constexpr double EMU_PER_INCH = 914400;
inline constexpr double PX_PER_INCH = 96;
inline constexpr std::array<const char*, 5> PREFERRED_FONT_FAMILIES = {"Yu Gothic UI", "Meiryo UI", "Meiryo",
                                                                       "MS UI Gothic", "MS Gothic"};

struct ParagraphDisplay {
  std::string font_family;
  int font_size = DEFAULT_FONT_SIZE;  // points, zoomed
  std::string weight = "normal";      // "bold" or "normal"
  // With weight "bold": the bytes at the start of the text that are bold when the paragraph's
  // later visible text is not (a heading bolded ahead of its first clause); the rest is drawn
  // normal. 0 when the weight covers the whole text.
  std::size_t bold_bytes = 0;
  double line_spacing = 1.0;
  int spacing_extra = 0;  // pixels added below the paragraph
  int indent_px = 0;      // left indent of every line
  int exact_line_px = 0;  // a fixed line height the paragraph sets, in pixels; 0 for a multiple
};

// How one run is drawn: its own font, size and weight where it sets them, else the defaults.
struct RunDisplay {
  std::string font_family;
  int font_size = DEFAULT_FONT_SIZE;  // points, zoomed
  bool bold = false;
};
RunDisplay _compute_run_style(const RunStyle& run, const ParagraphDisplay& paragraph, int zoom_percent,
                              const std::string& default_family);

using AnyValue = nlohmann::ordered_json;

// Whole number with a default for absent, unreadable, NaN and infinite values;
// truncated, then clamped (the default itself is never clamped).
int _safe_int(const AnyValue& value, int fallback, std::optional<int> lo = std::nullopt,
              std::optional<int> hi = std::nullopt);
double _safe_float(const AnyValue& value, double fallback, std::optional<double> lo = std::nullopt,
                   std::optional<double> hi = std::nullopt);
// EMU -> pixels at 96 per inch, truncated; 0 for absent, unreadable or non-positive values.
int _safe_emu_to_px(const AnyValue& emu, int max_px = INDENT_PX_MAX);
std::string _safe_font_family(const AnyValue& name);
// base × zoom ÷ 100, halves to even, never below 7.
int _scaled(int base_size, int zoom_percent);

// Clamps seen during one drawing of a document, each distinct one logged once
// with its count, so that a long document does not flood the log.
class ClampTally {
 public:
  // `what` is the clamp without its paragraph, e.g. "size_pt=20.0 -> base=18 scaled=18".
  void add(int pi, const std::string& what);
  // Logs one INFO line per distinct clamp and forgets them.
  void flush();
  bool empty() const { return order_.empty(); }

 private:
  struct Seen {
    int first_paragraph = 0;
    int count = 0;
  };
  std::map<std::string, Seen> seen_;
  std::vector<std::string> order_;
};

// The display values of paragraph `pi` (used only in the log lines). With a
// tally the clamps are collected there instead of being logged one by one.
ParagraphDisplay _compute_paragraph_style(int pi, const ParagraphStyle& ps, int zoom_percent,
                                          const std::string& default_family, ClampTally* tally = nullptr);

}  // namespace pactline::core
