#include "app/services/analyzers/document_analyzer.h"

#include "app/services/analyzers/article_header_analyzer.h"
#include "app/services/analyzers/break_analyzer.h"
#include "app/services/analyzers/empty_paragraph_analyzer.h"
#include "app/services/analyzers/font_analyzer.h"
#include "app/services/analyzers/font_size_analyzer.h"
#include "app/services/analyzers/indent_analyzer.h"
#include "app/services/analyzers/line_spacing_analyzer.h"
#include "app/services/analyzers/margin_analyzer.h"
#include "app/services/analyzers/paragraph_record.h"
#include "app/services/analyzers/space_analyzer.h"
#include "app/services/analyzers/style_options.h"

namespace pactline::analyzers {

namespace {

// One analyzer per kind, listed in the kind table's order; checked when it compiles.
template <typename... T>
constexpr bool one_per_kind_in_order() {
  constexpr std::array<core::CandidateType, sizeof...(T)> types = {T::CANDIDATE_TYPE...};
  if (types.size() != core::CANDIDATE_KIND_COUNT) return false;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i] != core::CANDIDATE_KINDS[i].type) return false;
  }
  return true;
}

template <typename... T>
void add_all(std::map<core::CandidateType, std::unique_ptr<Analyzer>>& registry) {
  static_assert(one_per_kind_in_order<T...>(), "the registry lists one analyzer per kind, in kind order");
  (registry.emplace(T::CANDIDATE_TYPE, std::make_unique<T>()), ...);
}

}  // namespace

DocumentAnalyzer::DocumentAnalyzer() {
  add_all<FontAnalyzer,            //
          FontSizeAnalyzer,        //
          LineSpacingAnalyzer,     //
          MarginAnalyzer,          //
          ArticleHeaderAnalyzer,   //
          IndentAnalyzer,          //
          BreakAnalyzer,           //
          EmptyParagraphAnalyzer,  //
          SpaceAnalyzer>(registry_);
}

void DocumentAnalyzer::set_analyzer(core::CandidateType type, std::unique_ptr<Analyzer> analyzer) {
  if (analyzer) {
    registry_[type] = std::move(analyzer);
  } else {
    registry_.erase(type);
  }
}

std::vector<core::FormattingCandidate> DocumentAnalyzer::analyze(const docx::WordDocument& document,
                                                                 const StyleOptions& style_options,
                                                                 const nlohmann::ordered_json& enabled_rules) const {
  // Gathered first and joined once, so that the list is not copied every time it would grow.
  std::vector<std::vector<core::FormattingCandidate>> parts;
  analyze_each(document, style_options, enabled_rules, [&](auto&& found) { parts.push_back(std::move(found)); });
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  std::vector<core::FormattingCandidate> result;
  result.reserve(total);
  for (auto& part : parts) {
    result.insert(result.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    std::vector<core::FormattingCandidate>().swap(part);
  }
  return result;
}

void DocumentAnalyzer::analyze_each(const docx::WordDocument& document, const StyleOptions& style_options,
                                    const nlohmann::ordered_json& enabled_rules, const Sink& sink) const {
  static const StyleOptions no_options = StyleOptions::object();
  const StyleOptions& options = style_options.is_object() ? style_options : no_options;
  const bool filter = enabled_rules.is_object() && !enabled_rules.empty();
  // Every analyzer reads the body from one pass over it.
  std::optional<ParagraphRecords> records;
  for (const RuleRow& row : RULE_TO_TYPE) {
    if (filter) {
      const auto it = enabled_rules.find(std::string(row.rule_key));
      if (it != enabled_rules.end() && !truthy(*it)) continue;
    }
    const auto analyzer = registry_.find(row.candidate_type);
    if (analyzer == registry_.end()) continue;
    std::vector<core::FormattingCandidate> found;
    try {
      if (!records) records.emplace(document);
      found = analyzer->second->analyze_records(*records, options);
    } catch (...) {
      // One failing analyzer must not cost the user the others' findings.
      continue;
    }
    sink(std::move(found));
  }
}

}  // namespace pactline::analyzers
