#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate_data.h"

// The "style_options" of the settings as the analysis reads them: read once, each option
// with its default, and a Japanese message for each value that cannot be read.
namespace pactline::config {

// The sizes Word accepts for a run, in points.
inline constexpr double FONT_SIZE_MIN_PT = 1.0;
inline constexpr double FONT_SIZE_MAX_PT = 1638.0;
// The policy that takes the document's most frequent value as the target.
inline constexpr std::string_view MAJORITY_POLICY = "majority";

struct StyleOptions {
  // One value the settings give but that cannot be used, and why, for the user.
  struct Problem {
    std::string key;
    std::string message;
  };

  // Declared in the order of the settings file; these initialisers are the defaults.
  std::string font_policy = std::string(MAJORITY_POLICY);
  std::string east_asia_font;  // "" follows the document's majority
  std::string latin_font;
  double font_size = core::DEFAULT_TARGET_PT;               // points
  double line_spacing = core::DEFAULT_TARGET_LINE_SPACING;  // a multiple of single spacing
  std::string margin_policy = "keep_current";
  std::string article_style = "keep_notation";
  std::string indent_policy = std::string(MAJORITY_POLICY);
  std::string space_normalize_policy = "safe";

  // Each option whose value could not be used keeps its default here, and the analysis that
  // reads it proposes nothing rather than work to a target the user did not give.
  std::vector<Problem> problems;

  // A missing option takes its default; a map that is not one gives every default.
  static StyleOptions read(const nlohmann::ordered_json& options);
  bool usable(std::string_view key) const;
  // The options as the settings file holds them, problems aside.
  nlohmann::ordered_json to_json() const;
};

// Every problem's message, one after another, for one notice.
std::string problem_text(const StyleOptions& options, std::string_view separator);

}  // namespace pactline::config
