#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/core/candidate.h"
#include "app/docx/document.h"

// One small stateless function per candidate kind, applied to the opened document.
namespace pactline::formatting {

// Throws on failure; returning means success (also when it ended early with nothing to do).
using Formatter = void (*)(docx::WordDocument& document, const core::FormattingCandidate& candidate);

// Indexed by the kind; nullptr for a kind without a formatter.
const std::array<Formatter, core::CANDIDATE_KIND_COUNT>& formatter_table();

// While alive, the run-level formatters on this thread reuse the run list of the paragraph
// they touched last instead of rebuilding it per candidate. For a stretch of formatting in
// which nothing but these formatters changes the document's run lists.
class ScopedRunCache {
 public:
  struct State;
  ScopedRunCache();
  ~ScopedRunCache();
  ScopedRunCache(const ScopedRunCache&) = delete;
  ScopedRunCache& operator=(const ScopedRunCache&) = delete;
  // For a caller that changed a run list itself.
  void forget();

 private:
  std::unique_ptr<State> state_;
  State* previous_;
};

// Run `index` of the paragraph's own runs (from the cache while one is alive), or an empty
// handle when there is none.
docx::Run run_of(const docx::Paragraph& paragraph, int index);

// True when the kind's formatter ran to its end; false when there is none or it threw.
bool apply_candidate(docx::WordDocument& document, const core::FormattingCandidate& candidate);
// Sets w:eastAsia; never fails.
void _safe_set_east_asia(docx::Run run, const std::string& font_name) noexcept;

void _format_font_unify(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_font_size_unify(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_line_spacing(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_margin_fix(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_article_header(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_indent_fix(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_remove_extra_break(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_remove_empty_paragraph(docx::WordDocument& document, const core::FormattingCandidate& candidate);
void _format_normalize_space(docx::WordDocument& document, const core::FormattingCandidate& candidate);

}  // namespace pactline::formatting
