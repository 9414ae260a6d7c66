#pragma once

#include <string>
#include <vector>

// Bodies of the shapes that have made a formatting step superlinear: each grows in one
// dimension only, so that its time shows how that step scales.
namespace pactline::testing {

enum class SlowShape {
  join_chain,    // n lines broken mid-sentence, every pair joinable
  many_runs,     // one paragraph of n runs in two fonts and two sizes
  blank_runs,    // one paragraph of n words, each in its run, each after a run of blanks
  blank_text,    // one paragraph of one run: n words, each after a run of blanks
  empty_groups,  // n paragraphs, each followed by two empty ones
};

struct SlowShapeInfo {
  SlowShape shape;
  const char* name;
};
const std::vector<SlowShapeInfo>& slow_shapes();

std::string slow_shape_body(SlowShape shape, int n);

}  // namespace pactline::testing
