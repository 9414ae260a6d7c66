#pragma once

#include <string>
#include <string_view>
#include <vector>

// The preview's legend: one entry per colour group, naming the kinds of that group.
namespace pactline::core {

struct LegendEntry {
  std::string text;  // "● フォント/サイズ/行間"
  std::string_view color;
};

// In the order of packing against the legend's right edge (the first stands rightmost): the
// groups as declared, each naming its kinds in kind order, then the grey of excluded and
// protected candidates.
std::vector<LegendEntry> kind_legend();

}  // namespace pactline::core
