#pragma once

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "app/services/analyzers/analyzer.h"

namespace pactline::analyzers {

struct RuleRow {
  std::string_view rule_key;
  core::CandidateType candidate_type;
};

// Rule key -> kind; the order the analyzers run and their candidates are concatenated in.
inline constexpr std::array<RuleRow, 9> RULE_TO_TYPE = {{
    {"font_unify", core::CandidateType::FONT_UNIFY},
    {"font_size_unify", core::CandidateType::FONT_SIZE_UNIFY},
    {"line_spacing", core::CandidateType::LINE_SPACING},
    {"margin_fix", core::CandidateType::MARGIN_FIX},
    {"article_header", core::CandidateType::ARTICLE_HEADER},
    {"indent_fix", core::CandidateType::INDENT_FIX},
    {"remove_extra_break", core::CandidateType::REMOVE_EXTRA_BREAK},
    {"remove_empty_paragraph", core::CandidateType::REMOVE_EMPTY_PARAGRAPH},
    {"remove_extra_space", core::CandidateType::NORMALIZE_SPACE},
}};

// Runs the enabled analyzers over one opened document, in RULE_TO_TYPE order.
class DocumentAnalyzer {
 public:
  DocumentAnalyzer();

  // `enabled_rules` empty or not a map: every rule runs; a key missing from a
  // non-empty map counts as enabled. An analyzer that throws contributes nothing.
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const StyleOptions& style_options,
                                                 const nlohmann::ordered_json& enabled_rules) const;

  // Replaces (or, with nullptr, removes) the analyzer of a kind.
  void set_analyzer(core::CandidateType type, std::unique_ptr<Analyzer> analyzer);

 private:
  std::map<core::CandidateType, std::unique_ptr<Analyzer>> registry_;
};

}  // namespace pactline::analyzers
