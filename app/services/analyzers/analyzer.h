#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "app/config/style_options.h"
#include "app/core/candidate.h"
#include "app/docx/document.h"
#include "app/services/analyzers/findings.h"

namespace pactline::analyzers {

class ParagraphRecords;

// The "style_options" of the settings, read once for every analyzer of a run.
using StyleOptions = config::StyleOptions;

// One kind of finding. Reads the opened document (never changes it) and the
// style options, keeps no state between calls, and returns its candidates in
// document order. May throw; the pipeline then drops its result.
class Analyzer {
 public:
  virtual ~Analyzer() = default;
  virtual core::CandidateType candidate_type() const = 0;
  virtual std::vector<core::FormattingCandidate> analyze(const docx::WordDocument& document,
                                                         const StyleOptions& style_options) const = 0;
  // The same on the records of one pass over the body, shared by every analyzer of a
  // run; by default the analyzer reads the document behind them itself.
  virtual std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                                 const StyleOptions& style_options) const;
  // The same written to `out`, which gathers every analyzer's findings or streams them: an
  // analyzer that finds one per run writes each candidate once, not once in a list of its
  // own and again in the gathered one. By default analyze_records' list is moved over.
  virtual void append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                              Findings& out) const;
};

// An analyzer that writes its findings where it is told (append_records); its own list is
// one it gives itself. It settles `out` before its first finding.
class AppendingAnalyzer : public Analyzer {
 public:
  std::vector<core::FormattingCandidate> analyze_records(const ParagraphRecords& records,
                                                         const StyleOptions& style_options) const final;
};

}  // namespace pactline::analyzers
