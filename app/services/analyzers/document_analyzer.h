#pragma once

#include <array>
#include <functional>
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

constexpr std::array<RuleRow, core::CANDIDATE_KIND_COUNT> rule_rows() {
  std::array<RuleRow, core::CANDIDATE_KIND_COUNT> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {core::CANDIDATE_KINDS[i].rule_key, core::CANDIDATE_KINDS[i].type};
  return out;
}

// Rule key -> kind; the order the analyzers run and their candidates are concatenated in.
inline constexpr std::array<RuleRow, core::CANDIDATE_KIND_COUNT> RULE_TO_TYPE = rule_rows();

// Runs the enabled analyzers over one opened document, in RULE_TO_TYPE order.
class DocumentAnalyzer {
 public:
  DocumentAnalyzer();

  // `enabled_rules` empty or not a map: every rule runs; a key missing from a
  // non-empty map counts as enabled. An analyzer that throws contributes nothing.
  // `style_options` is the settings' map, read once for all analyzers (StyleOptions::read).
  std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                 const nlohmann::ordered_json& style_options,
                                                 const nlohmann::ordered_json& enabled_rules) const;
  // The same, handing the candidates to `sink` in order as soon as they are found, an
  // analyzer's at once or, from an analyzer that has settled, a stretch at a time: a caller
  // that writes them out never holds all of them, nor all of one kind. An analyzer that
  // fails after some of its candidates went to the sink ends the analysis with its failure.
  using Sink = Findings::Receiver;
  void analyze_each(const docx::WordDocument& document, const nlohmann::ordered_json& style_options,
                    const nlohmann::ordered_json& enabled_rules, const Sink& sink) const;

  // Replaces (or, with nullptr, removes) the analyzer of a kind.
  void set_analyzer(core::CandidateType type, std::unique_ptr<Analyzer> analyzer);

 private:
  // The analyzers `enabled_rules` leaves on, in RULE_TO_TYPE order.
  std::vector<std::pair<core::CandidateType, const Analyzer*>> enabled_analyzers(
      const nlohmann::ordered_json& enabled_rules) const;
  // Each enabled analyzer's turn on the records of one pass: `find` runs it; when it fails,
  // `drop` removes what it left and the next one goes on (or, answering false, the failure
  // ends the run); else `keep` takes its findings.
  using Find = std::function<void(const Analyzer&, const ParagraphRecords&, const StyleOptions&)>;
  void run(const docx::WordDocument& document, const nlohmann::ordered_json& style_options,
           const nlohmann::ordered_json& enabled_rules, const Find& find, const std::function<bool()>& drop,
           const std::function<void()>& keep) const;

  std::map<core::CandidateType, std::unique_ptr<Analyzer>> registry_;
};

}  // namespace pactline::analyzers
