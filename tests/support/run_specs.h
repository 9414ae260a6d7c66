#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/core/display_model.h"

// Runs of the display model written with their own text, for building paragraphs in tests
// and comparing them.
namespace pactline::testing {

struct RunSpec {
  std::string text;
  core::FontName font_name;
  std::optional<double> size_pt;
  std::optional<bool> bold;
  core::FontName east_asia_font;
  core::FontName latin_font;

  bool operator==(const RunSpec&) const = default;
};

inline void PrintTo(const RunSpec& r, std::ostream* os) {
  auto name = [](const core::FontName& n) { return n ? "\"" + *n + "\"" : std::string("-"); };
  *os << "{\"" << r.text << "\" " << name(r.font_name) << ' ' << (r.size_pt ? std::to_string(*r.size_pt) : "-") << ' '
      << (r.bold ? (*r.bold ? "bold" : "not bold") : "-") << ' ' << name(r.east_asia_font) << ' '
      << name(r.latin_font) << '}';
}

inline core::RunStyle looks_of(const RunSpec& r) {
  return core::RunStyle(0, 0, r.font_name, r.size_pt, r.bold, r.east_asia_font, r.latin_font);
}

// Each run with the text of its stretch.
inline std::vector<RunSpec> run_specs(const core::ParagraphStyle& p) {
  std::vector<RunSpec> out;
  for (const core::RunStyle& r : p.runs) {
    out.push_back({std::string(p.text_of(r)), r.font_name, r.size_pt, r.bold, r.east_asia_font, r.latin_font});
  }
  return out;
}

// Replaces the paragraph's text by the runs' texts one after the other, and its runs by these.
inline void set_runs(core::ParagraphStyle& p, const std::vector<RunSpec>& runs) {
  p.text = {};
  p.runs.clear();
  for (const RunSpec& r : runs) p.add_run(r.text, looks_of(r));
}

}  // namespace pactline::testing
