/*
 * Turns each formatting candidate into a list of document edits and carries them out. A table
 * holds one planner per candidate kind; plan_edits picks the planner by kind, and apply_candidate
 * passes its edits to docx::apply. The planners only read the document, so a plan can be made
 * without changing anything. A planner that throws means the candidate failed, while an empty list
 * means there was nothing to do and counts as success. Indices are resolved against the document
 * as it stands when the plan is made, so a caller that joins or removes paragraphs has to work
 * from the end backwards.
 */
#include "app/services/formatting/formatters.h"

#include <stdexcept>

#include "app/core/heading_extent.h"
#include "app/core/text_rules.h"
#include "app/utils/text.h"

namespace pactline::formatting {

namespace {

using core::CandidateType;
using core::FormattingCandidate;

// Throws for a negative index or one at or past the paragraph count; plan_edits turns that into a
// failed candidate.
std::size_t paragraph_index(const docx::WordDocument& document, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= document.paragraph_count()) {
    throw std::out_of_range("paragraph index");
  }
  return static_cast<std::size_t>(index);
}

// Only the sign is checked here; the paragraph's run count is not consulted.
std::size_t run_index(int index) {
  if (index < 0) throw std::out_of_range("run index");
  return static_cast<std::size_t>(index);
}

struct PlanRow {
  CandidateType type;
  Plan plan;
};

constexpr std::array<PlanRow, core::CANDIDATE_KIND_COUNT> PLAN_ROWS = {{
    {CandidateType::FONT_UNIFY, _plan_font_unify},
    {CandidateType::FONT_SIZE_UNIFY, _plan_font_size_unify},
    {CandidateType::LINE_SPACING, _plan_line_spacing},
    {CandidateType::MARGIN_FIX, _plan_margin_fix},
    {CandidateType::ARTICLE_HEADER, _plan_article_header},
    {CandidateType::INDENT_FIX, _plan_indent_fix},
    {CandidateType::REMOVE_EXTRA_BREAK, _plan_remove_extra_break},
    {CandidateType::REMOVE_EMPTY_PARAGRAPH, _plan_remove_empty_paragraph},
    {CandidateType::NORMALIZE_SPACE, _plan_normalize_space},
}};

// Row i is kind i, and a kind has a plan exactly when its row in the kind table says it has a formatter.
constexpr bool rows_match_kinds() {
  for (std::size_t i = 0; i < PLAN_ROWS.size(); ++i) {
    if (PLAN_ROWS[i].type != core::CANDIDATE_KINDS[i].type) return false;
#ifndef __SANITIZE_ADDRESS__  // the address sanitizer makes a function's address no constant
    if ((PLAN_ROWS[i].plan != nullptr) != core::CANDIDATE_KINDS[i].has_formatter) return false;
#endif
  }
  return true;
}
static_assert(rows_match_kinds(), "one plan row per kind, in the kind table's order");

// Keeps only the function pointers, so that a lookup is a plain index by kind. This relies on the
// row order asserted above.
constexpr std::array<Plan, core::CANDIDATE_KIND_COUNT> plans() {
  std::array<Plan, core::CANDIDATE_KIND_COUNT> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = PLAN_ROWS[i].plan;
  return out;
}

constexpr std::array<Plan, core::CANDIDATE_KIND_COUNT> PLANS = plans();

}  // namespace

const std::array<Plan, core::CANDIDATE_KIND_COUNT>& plan_table() { return PLANS; }

// Gives nullopt when the kind has no planner or the planner threw; an engaged but empty list is a
// valid plan that changes nothing.
std::optional<docx::EditList> plan_edits(const docx::WordDocument& document, const FormattingCandidate& candidate) {
  const Plan plan = PLANS[core::index_of(candidate.candidate_type)];
  if (!plan) return std::nullopt;
  try {
    return plan(document, candidate);
  } catch (...) {
    // One stale candidate must not end the whole run, so every exception stops here.
    return std::nullopt;
  }
}

// Every plan is made against the same unchanged document, and failures keep their place as
// nullopt, so entry i belongs to candidate i.
CandidatePlans plan_each(const docx::WordDocument& document, const std::vector<FormattingCandidate>& candidates) {
  CandidatePlans out;
  out.reserve(candidates.size());
  for (const FormattingCandidate& c : candidates) out.push_back(plan_edits(document, c));
  return out;
}

// Plans and applies in one step, so each call sees the changes of the calls before it. An empty
// plan still returns true and is counted as applied.
bool apply_candidate(docx::WordDocument& document, const FormattingCandidate& candidate) {
  const std::optional<docx::EditList> edits = plan_edits(document, candidate);
  if (!edits) return false;
  try {
    docx::apply(document, *edits);
    return true;
  } catch (...) {
    return false;
  }
}

// A negative index yields a default-constructed run instead of an error.
docx::Run run_of(const docx::Paragraph& paragraph, int index) {
  return index < 0 ? docx::Run() : docx::run_of(paragraph, static_cast<std::size_t>(index));
}

// The font names are copied into the edit as strings of its own.
docx::EditList _plan_font_unify(const docx::WordDocument& document, const FormattingCandidate& c) {
  return {docx::SetRunFonts{paragraph_index(document, c.paragraph_index), run_index(c.run_index),
                            std::string(c.target_font()), std::string(c.target_east_asia_font())}};
}

docx::EditList _plan_font_size_unify(const docx::WordDocument& document, const FormattingCandidate& c) {
  return {docx::SetRunSize{paragraph_index(document, c.paragraph_index), run_index(c.run_index), c.target_pt()}};
}

docx::EditList _plan_line_spacing(const docx::WordDocument& document, const FormattingCandidate& c) {
  return {docx::SetLineSpacing{paragraph_index(document, c.paragraph_index), c.target_line_spacing()}};
}

docx::EditList _plan_margin_fix(const docx::WordDocument&, const FormattingCandidate&) {
  // No target margins are defined: the candidate only reports the current ones.
  return {};
}

docx::EditList _plan_article_header(const docx::WordDocument& document, const FormattingCandidate& c) {
  const std::size_t i = paragraph_index(document, c.paragraph_index);
  const std::string whole = document.paragraph(i).text();
  // The same rule and extent that the analysis judged "already bold" by.
  const core::ArticleHeaderData* data = c.data_as<core::ArticleHeaderData>();
  const auto extent = data && data->title_continued ? core::continued_title_extent(whole)
                                                    : core::heading_bold_extent(whole);
  // Throwing, rather than returning no edits, makes the candidate count as failed when the current
  // text is no longer a heading.
  if (!extent) throw std::runtime_error("not an article heading");
  return {docx::SetBold{i, *extent}};
}

docx::EditList _plan_indent_fix(const docx::WordDocument& document, const FormattingCandidate& c) {
  return {docx::SetLeftIndent{paragraph_index(document, c.paragraph_index), c.target_indent_emu()}};
}

docx::EditList _plan_remove_extra_break(const docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  // The last paragraph has nothing to join: with 5 paragraphs, index 4 gives 4 + 1 >= 5 and an
  // empty plan, which counts as success.
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= document.paragraph_count()) return {};
  // A join across a page end: the empty paragraph between the halves goes too, unless its
  // own candidate (applied before, from the end backwards) took it already.
  const auto index = static_cast<std::size_t>(i);
  // For example, index 3 with next_index 5 and a blank paragraph 4 joins 3 to 5. If paragraph 4
  // now has text, because the blank one is already gone, 3 is joined to 4.
  const auto* data = c.data_as<core::BreakData>();
  const bool across_blank =
      data && data->next_index > index + 1 && text::is_blank(document.paragraph(index + 1).text());
  // The text on both sides of the seam decides whether the join needs a space, so it is read from
  // the paragraph that will really follow.
  const docx::JoinSeam seam = docx::join_seam(document, index, across_blank ? index + 2 : index + 1);
  return {docx::JoinNext{index, core::needs_join_space(seam.front, seam.back), across_blank}};
}

docx::EditList _plan_remove_empty_paragraph(const docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  // Unlike paragraph_index(), an index out of range here gives an empty plan, not a failure.
  if (i < 0 || static_cast<std::size_t>(i) >= document.paragraph_count()) return {};
  return {docx::RemoveParagraph{static_cast<std::size_t>(i)}};
}

docx::EditList _plan_normalize_space(const docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  if (i < 0 || static_cast<std::size_t>(i) >= document.paragraph_count()) return {};
  const core::SharedText* normalized = c.normalized_text();
  if (!normalized) return {};
  const std::string whole = document.paragraph(static_cast<std::size_t>(i)).text();
  if (whole.empty()) return {};
  // The deletions are worked out from the current text, so their positions fit the paragraph being
  // edited; the analysed proposal serves only as the check below.
  auto deletions = core::normalize_deletions(whole);
  // Only blanks may go: a paragraph whose text no longer normalizes to the proposal
  // (the file changed since the analysis) is left alone.
  if (core::apply_deletions(whole, deletions) != *normalized) {
    throw std::runtime_error("text changed");
  }
  return {docx::DeleteText{static_cast<std::size_t>(i), std::move(deletions)}};
}

}  // namespace pactline::formatting
