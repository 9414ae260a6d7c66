#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"
#include "app/core/candidate_tally.h"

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
  // SHA-256 of the file's bytes at import time, for a save that opens the source again by
  // its path (empty: not checked). A document session leaves it empty: it compares the
  // source's bytes themselves before every save.
  std::string source_digest;

  // The paragraph texts joined with line feeds.
  std::string joined_text() const;
};

ImportedDocument import_docx(const std::string& path);
std::vector<core::FormattingCandidate> analyze_document(const std::string& src_path,
                                                        const nlohmann::ordered_json& style_options,
                                                        const nlohmann::ordered_json& enabled_rules);
// The lines of the summary pane.
std::vector<std::string> format_summary_lines(const ImportedDocument& imported,
                                              const std::vector<core::FormattingCandidate>& candidates);
// The same from counts kept up to date.
std::vector<std::string> format_summary_lines(const ImportedDocument& imported, const core::CandidateTally& tally);

}  // namespace pactline::services
