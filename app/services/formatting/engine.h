#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"

namespace pactline::docx {
class WordDocument;
}

namespace pactline::formatting {

// A run that could not open the source or save the copy; the message is a Japanese sentence.
class FormattingEngineError : public std::runtime_error {
 public:
  explicit FormattingEngineError(const std::string& message) : std::runtime_error(message) {}
};

struct FormattingResult {
  std::string output_path;
  int applied = 0;
  int skipped_disabled = 0;
  int failed = 0;
  // Successes per kind, in the declared order of the kinds; only kinds with one or more.
  std::vector<std::pair<core::CandidateType, int>> applied_by_type;
  // Ids of the candidates whose formatter succeeded, in the order they were applied.
  std::vector<std::string> applied_ids;

  int applied_for(core::CandidateType type) const;
  // "インデント整理：3件" for all nine kinds, in their declared order.
  std::vector<std::string> summary_lines() const;
};

// Applies the switched-on candidates to an opened document: the kinds that keep
// the paragraph count first, paragraph by paragraph and in list order within each (in
// list order alone with an `applier`); then the removing kinds from the highest
// paragraph index down. Fills every field but `output_path`. `after_each`, when
// given, hears of every switched-on candidate right after it was applied (true) or failed.
// `applier`, when given, takes the place of apply_candidate (and of its run-list cache).
// Puts joins and removals into the order apply_all applies them: from the highest paragraph
// index down, list order within one index, so that every index still to come names the
// paragraph that was analysed.
void order_removals(std::vector<const core::FormattingCandidate*>& removals, std::size_t paragraph_count);

using AppliedObserver = std::function<void(const core::FormattingCandidate& candidate, bool applied)>;
using Applier = std::function<bool(docx::WordDocument& document, const core::FormattingCandidate& candidate)>;
FormattingResult apply_all(docx::WordDocument& document, const std::vector<core::FormattingCandidate>& candidates,
                           const AppliedObserver& after_each = {}, const Applier& applier = {});

// Opens the source for a save; refuses it when it cannot be read or no longer has the bytes
// of the import (`source_digest`, empty: not checked).
docx::WordDocument open_unchanged_source(const std::string& src_path, const std::string& source_digest);

// Saves `document` under the first free name `<stem><suffix>.docx` (then (2), (3), ...) in
// `output_dir` (empty: beside the source); failures read as a FormattingEngineError.
std::string save_under_new_name(const docx::WordDocument& document, const std::string& src_path,
                                const std::string& output_dir, const std::string& suffix);

// Applies the switched-on candidates to a fresh copy of the source and saves it under a new name.
class FormattingEngine {
 public:
  explicit FormattingEngine(nlohmann::ordered_json style_options = nlohmann::ordered_json::object());

  // Kinds that keep the paragraph count first, in list order; then the removing
  // kinds from the highest paragraph index down. The source is only read; the
  // copy never replaces an existing file.
  // `source_digest`, when not empty, is the digest taken at import
  // (ImportedDocument::source_digest): a source whose bytes have changed since is
  // refused, since the candidates were found in the old content and their indices
  // would land on other paragraphs.
  FormattingResult apply_and_save(const std::string& src_path, const std::string& output_dir,
                                  const std::vector<core::FormattingCandidate>& candidates,
                                  const std::string& source_digest = "") const;

  // The same on a fresh copy of the source opened already (read at import, not from the
  // file again): applies the switched-on candidates to `document` and saves it under the
  // new name that `src_path` gives.
  FormattingResult save_formatted(docx::WordDocument document, const std::string& src_path,
                                  const std::string& output_dir,
                                  const std::vector<core::FormattingCandidate>& candidates) const;

  // The two steps of save_formatted, for a caller with work between them: applies the
  // switched-on candidates to `document`; then saves it under the new name and records that
  // in `result`.
  FormattingResult apply(docx::WordDocument& document, const std::vector<core::FormattingCandidate>& candidates) const;
  static void save_applied(docx::WordDocument document, const std::string& src_path, const std::string& output_dir,
                           FormattingResult& result);

  const nlohmann::ordered_json& style_options() const { return style_options_; }

 private:
  nlohmann::ordered_json style_options_;
};

}  // namespace pactline::formatting
