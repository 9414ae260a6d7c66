#pragma once
// What the corpus-wide formatting tests run on, and how they analyse it.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/candidate.h"
#include "app/services/import_service.h"
#include "tests/support/docx_builder.h"

namespace pactline::testing {

// (name, .docx bytes)
using NamedDocument = std::pair<std::string, std::string>;

// The test's own fixtures followed by every corpus file; a missing corpus is a failure.
inline std::vector<NamedDocument> with_corpus(std::vector<NamedDocument> documents) {
  const auto files = corpus_files();
  if (files.empty()) ADD_FAILURE() << "../shared/corpus is missing";
  for (const std::string& rel : files) {
    documents.emplace_back(rel, read_bytes((std::filesystem::path(corpus_dir()) / rel).string()));
  }
  return documents;
}

// The candidates of `src` with margins reported; with `everything`, every candidate is
// switched on and protected ones unlocked. Nothing when the document is refused.
inline std::optional<std::vector<core::FormattingCandidate>> analyzed(const std::string& src, bool everything) {
  std::vector<core::FormattingCandidate> candidates;
  try {
    candidates = services::analyze_document(src, nlohmann::ordered_json::parse(R"({"margin_policy": "report"})"),
                                            nlohmann::ordered_json::object());
  } catch (const services::ImportError_&) {
    return std::nullopt;  // refused with a message: nothing to format
  }
  if (everything) {
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
  }
  return candidates;
}

}  // namespace pactline::testing
