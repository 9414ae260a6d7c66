#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/core/candidate.h"
#include "app/docx/document.h"
#include "app/docx/edits.h"

// One small stateless plan per candidate kind: what the candidate changes in the opened
// document, as edits that the document layer checks and applies.
namespace pactline::formatting {

// The edits that carry out the candidate on the document as it is now; empty when there is
// nothing to do. Throws when the candidate no longer fits the document.
using Plan = docx::EditList (*)(const docx::WordDocument& document, const core::FormattingCandidate& candidate);

// Indexed by the kind; nullptr for a kind without a plan.
const std::array<Plan, core::CANDIDATE_KIND_COUNT>& plan_table();

// The candidate's edits (see Plan), or nullopt when its kind has no plan or it throws.
std::optional<docx::EditList> plan_edits(const docx::WordDocument& document, const core::FormattingCandidate& candidate);

// Candidate i's plan on the document as it is (see plan_edits), for each candidate.
using CandidatePlans = std::vector<std::optional<docx::EditList>>;
CandidatePlans plan_each(const docx::WordDocument& document, const std::vector<core::FormattingCandidate>& candidates);

using docx::ScopedRunCache;

// Run `index` of the paragraph's own runs (from the cache while one is alive), or an empty
// handle when there is none.
docx::Run run_of(const docx::Paragraph& paragraph, int index);

// True when the kind's edits were planned and applied; false when there is no plan, or the
// plan or one of its edits was refused.
bool apply_candidate(docx::WordDocument& document, const core::FormattingCandidate& candidate);

docx::EditList _plan_font_unify(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_font_size_unify(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_line_spacing(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_margin_fix(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_article_header(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_indent_fix(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_remove_extra_break(const docx::WordDocument& document, const core::FormattingCandidate& candidate);
docx::EditList _plan_remove_empty_paragraph(const docx::WordDocument& document,
                                            const core::FormattingCandidate& candidate);
docx::EditList _plan_normalize_space(const docx::WordDocument& document, const core::FormattingCandidate& candidate);

}  // namespace pactline::formatting
