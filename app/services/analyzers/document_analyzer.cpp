#include "app/services/analyzers/document_analyzer.h"

#include <iterator>
#include <new>
#include <stdexcept>

#include "app/config/settings_view.h"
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
#include "app/utils/parallel.h"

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

namespace {

// The most candidates the built-in analyzers find: one per run for the run kinds, one
// per paragraph (or section) for the others.
std::size_t most_candidates(const ParagraphRecords& records,
                            const std::vector<std::pair<core::CandidateType, const Analyzer*>>& enabled) {
  std::size_t runs = 0;
  for (const ParagraphRecord& p : records) runs += p.runs.size();
  std::size_t most = 0;
  for (const auto& [type, analyzer] : enabled) {
    most += core::is_per_run(type) ? runs : records.size() + 1;
  }
  return most;
}

// Every analyzer reads the body from one pass over it. A body that cannot be read leaves
// every analyzer without findings, as each would fail on it alike; a full memory is thrown on.
std::optional<ParagraphRecords> read_records(const docx::WordDocument& document) {
  try {
    return std::optional<ParagraphRecords>(std::in_place, document);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

void DocumentAnalyzer::set_analyzer(core::CandidateType type, std::unique_ptr<Analyzer> analyzer) {
  if (analyzer) {
    registry_[type] = std::move(analyzer);
  } else {
    registry_.erase(type);
  }
}

std::vector<core::FormattingCandidate> DocumentAnalyzer::analyze(const docx::WordDocument& document,
                                                                 const nlohmann::ordered_json& style_options,
                                                                 const nlohmann::ordered_json& enabled_rules) const {
  const auto enabled = enabled_analyzers(enabled_rules);
  if (enabled.empty()) return {};
  const StyleOptions options = StyleOptions::read(style_options);
  std::optional<ParagraphRecords> records = read_records(document);
  if (!records) return {};
  // The analyzers only read, so they run side by side: the analysis is the largest share of
  // formatting a long contract. What the document reads on first use is read before they share it.
  document.styles();
  // The first kind writes straight into the list returned, reserved for the most candidates
  // the enabled analyzers can find (room never filled is never touched); the others write
  // lists of their own, moved over in order and each let go once moved, so that no more than
  // one kind's candidates are held twice.
  std::vector<core::FormattingCandidate> result;
  try {
    result.reserve(most_candidates(*records, enabled));
  } catch (const std::bad_alloc&) {
    // Room saved ahead, nothing more: where the address space will not give it, the list
    // grows as the findings come, and must not cost an analyzer its findings.
  } catch (const std::length_error&) {
  }
  std::vector<std::vector<core::FormattingCandidate>> found(enabled.size());
  parallel::for_each_index(enabled.size(), [&](std::size_t i) {
    std::vector<core::FormattingCandidate>& list = i == 0 ? result : found[i];
    try {
      Findings findings(list);
      enabled[i].second->append_records(*records, options, findings);
    } catch (const std::bad_alloc&) {
      // A full memory is no analyzer's own failure: swallowed, it would pass for a document
      // with nothing to fix.
      throw;
    } catch (...) {
      // One failing analyzer must not cost the user the others' findings; what it wrote goes with it.
      list.clear();
    }
  });
  // The records are read no more; gone before the lists are moved, they leave room for them.
  records.reset();
  for (auto& f : found) {
    std::move(f.begin(), f.end(), std::back_inserter(result));
    std::vector<core::FormattingCandidate>().swap(f);
  }
  // What the analyzers freed on their threads stays resident, where only those threads would
  // take it again; it is handed back before the candidates are worked on.
  parallel::release_free_memory();
  return result;
}

void DocumentAnalyzer::analyze_each(const docx::WordDocument& document, const nlohmann::ordered_json& style_options,
                                    const nlohmann::ordered_json& enabled_rules, const Sink& sink) const {
  std::vector<core::FormattingCandidate> found;
  std::optional<Findings> findings;
  run(
      document, style_options, enabled_rules,
      [&](const Analyzer& analyzer, const ParagraphRecords& records, const StyleOptions& options) {
        std::vector<core::FormattingCandidate>().swap(found);
        findings.emplace(found, sink);
        analyzer.append_records(records, options, *findings);
      },
      // What has gone to the sink cannot be taken back: a failure after that ends the analysis.
      [&] { return !findings->handed_on(); },
      [&] {
        findings->hand_on_rest();
        // Whatever the sink left behind goes now, not when the next analyzer's list is already made.
        std::vector<core::FormattingCandidate>().swap(found);
      });
}

std::vector<std::pair<core::CandidateType, const Analyzer*>> DocumentAnalyzer::enabled_analyzers(
    const nlohmann::ordered_json& enabled_rules) const {
  const bool filter = enabled_rules.is_object() && !enabled_rules.empty();
  std::vector<std::pair<core::CandidateType, const Analyzer*>> enabled;
  for (const RuleRow& row : RULE_TO_TYPE) {
    if (filter) {
      const auto it = enabled_rules.find(std::string(row.rule_key));
      if (it != enabled_rules.end() && !config::is_on(*it)) continue;
    }
    const auto analyzer = registry_.find(row.candidate_type);
    if (analyzer != registry_.end()) enabled.emplace_back(row.candidate_type, analyzer->second.get());
  }
  return enabled;
}

void DocumentAnalyzer::run(const docx::WordDocument& document, const nlohmann::ordered_json& style_options,
                           const nlohmann::ordered_json& enabled_rules, const Find& find,
                           const std::function<bool()>& drop, const std::function<void()>& keep) const {
  const auto enabled = enabled_analyzers(enabled_rules);
  if (enabled.empty()) return;
  // A value that cannot be read leaves the analyzers reading it without findings; the
  // caller tells the user from the same reading.
  const StyleOptions options = StyleOptions::read(style_options);
  const std::optional<ParagraphRecords> records = read_records(document);
  if (!records) return;
  for (const auto& [type, analyzer] : enabled) {
    try {
      find(*analyzer, *records, options);
    } catch (const std::bad_alloc&) {
      // A full memory is no analyzer's own failure: swallowed, it would pass for a document
      // with nothing to fix.
      throw;
    } catch (...) {
      // One failing analyzer must not cost the user the others' findings.
      if (drop && !drop()) throw;
      continue;
    }
    if (keep) keep();
  }
}

}  // namespace pactline::analyzers
