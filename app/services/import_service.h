#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"

namespace pactline::services {

// A failure the user is shown as it is: a complete Japanese sentence.
class ImportError_ : public std::runtime_error {
 public:
  explicit ImportError_(const std::string& message) : std::runtime_error(message) {}
};

struct ImportedDocument {
  std::string src_path;
  std::string file_name;
  std::uint64_t file_size = 0;
  std::size_t paragraph_count = 0;
  // Filled by import_docx; a document session leaves it empty (its document has them).
  std::vector<std::string> paragraphs;
  // SHA-256 of the file's bytes at import time; the save refuses a source that differs.
  std::string source_digest;

  // The paragraph texts joined with line feeds.
  std::string joined_text() const;
};

ImportedDocument import_docx(const std::string& path);
std::vector<core::FormattingCandidate> analyze_document(const std::string& src_path,
                                                        const nlohmann::ordered_json& style_options,
                                                        const nlohmann::ordered_json& enabled_rules);
// What the summary pane counts, gathered candidate by candidate, so that candidates
// written out as they are found need not be kept for it.
class SummaryTally {
 public:
  void add(const core::FormattingCandidate& candidate);
  std::vector<std::string> lines(const ImportedDocument& imported) const;

 private:
  core::CandidateSummary summary_;
  std::set<int> locked_paragraphs_;
  std::map<std::string, int> reason_counts_;
};

// The lines of the summary pane.
std::vector<std::string> format_summary_lines(const ImportedDocument& imported,
                                              const std::vector<core::FormattingCandidate>& candidates);

}  // namespace pactline::services
