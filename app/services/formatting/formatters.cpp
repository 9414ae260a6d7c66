#include "app/services/formatting/formatters.h"

#include <cmath>
#include <stdexcept>

#include "app/core/text_rules.h"
#include "app/docx/form_fields.h"
#include "app/core/heading_extent.h"
#include "app/utils/text.h"

namespace pactline::formatting {

struct ScopedRunCache::State {
  const void* paragraph = nullptr;
  std::vector<docx::Run> runs;
};

namespace {

using core::CandidateType;
using core::FormattingCandidate;

docx::Paragraph paragraph_at(docx::WordDocument& document, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= document.paragraph_count()) {
    throw std::out_of_range("paragraph index");
  }
  return document.paragraph(static_cast<std::size_t>(index));
}

// The run list of the paragraph that the last run-level candidate touched. Candidates for
// the runs of one paragraph come one after another, so keeping it makes a paragraph of n
// runs cost O(n) instead of O(n) per candidate. Only set while apply_all runs; cleared by
// every change of a run list.
using RunCache = ScopedRunCache::State;
thread_local RunCache* run_cache = nullptr;

docx::Run run_at(const docx::Paragraph& paragraph, int index) {
  std::vector<docx::Run> fresh;
  const std::vector<docx::Run>* runs = &fresh;
  if (run_cache) {
    if (run_cache->paragraph != paragraph.node_id()) {
      run_cache->paragraph = paragraph.node_id();
      run_cache->runs = paragraph.runs();
    }
    runs = &run_cache->runs;
  } else {
    fresh = paragraph.runs();
  }
  if (index < 0 || static_cast<std::size_t>(index) >= runs->size()) throw std::out_of_range("run index");
  return (*runs)[static_cast<std::size_t>(index)];
}

void forget_runs() {
  if (run_cache) *run_cache = RunCache{};
}

// Removes trailing white space across the given runs, from the end inwards, so
// that the joined text reads as the analysis showed it.
// Trims the blanks that end the runs' text, back to the first run with other text or with
// text in a text form field's result (whose blanks are the field's content).
void trim_trailing(std::vector<docx::Run>& runs) {
  std::vector<char> in_form(runs.size());
  docx::FormFieldTracker fields;
  for (std::size_t i = 0; i < runs.size(); ++i) in_form[i] = fields.step(runs[i]);
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    if (in_form[static_cast<std::size_t>(runs.rend() - it - 1)]) return;
    const std::string t = it->text();
    const std::string_view kept = text::trim_right(t);
    if (kept.size() != t.size()) it->set_text(kept);
    if (!kept.empty()) return;
  }
}

std::string joined_text(const std::vector<docx::Run>& runs) {
  std::string out;
  for (const docx::Run& r : runs) r.append_text(out);
  return out;
}

void remove_blank_paragraph(docx::WordDocument& document, std::size_t index) {
  // The file may have changed since the analysis: never delete a paragraph that holds content.
  if (!document.paragraph(index).is_removable_blank() || document.structure(index).numbered) {
    throw std::runtime_error("paragraph is not empty");
  }
  document.remove_paragraph(index);
}

struct HandlerRow {
  CandidateType type;
  Formatter formatter;
};

constexpr std::array<HandlerRow, core::CANDIDATE_KIND_COUNT> HANDLER_ROWS = {{
    {CandidateType::FONT_UNIFY, _format_font_unify},
    {CandidateType::FONT_SIZE_UNIFY, _format_font_size_unify},
    {CandidateType::LINE_SPACING, _format_line_spacing},
    {CandidateType::MARGIN_FIX, _format_margin_fix},
    {CandidateType::ARTICLE_HEADER, _format_article_header},
    {CandidateType::INDENT_FIX, _format_indent_fix},
    {CandidateType::REMOVE_EXTRA_BREAK, _format_remove_extra_break},
    {CandidateType::REMOVE_EMPTY_PARAGRAPH, _format_remove_empty_paragraph},
    {CandidateType::NORMALIZE_SPACE, _format_normalize_space},
}};

// Row i is kind i, and a kind has a formatter exactly when its row in the kind table says so.
constexpr bool rows_match_kinds() {
  for (std::size_t i = 0; i < HANDLER_ROWS.size(); ++i) {
    if (HANDLER_ROWS[i].type != core::CANDIDATE_KINDS[i].type) return false;
#ifndef __SANITIZE_ADDRESS__  // the address sanitizer makes a function's address no constant
    if ((HANDLER_ROWS[i].formatter != nullptr) != core::CANDIDATE_KINDS[i].has_formatter) return false;
#endif
  }
  return true;
}
static_assert(rows_match_kinds(), "one formatter row per kind, in the kind table's order");

constexpr std::array<Formatter, core::CANDIDATE_KIND_COUNT> handlers() {
  std::array<Formatter, core::CANDIDATE_KIND_COUNT> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = HANDLER_ROWS[i].formatter;
  return out;
}

constexpr std::array<Formatter, core::CANDIDATE_KIND_COUNT> HANDLERS = handlers();

}  // namespace

const std::array<Formatter, core::CANDIDATE_KIND_COUNT>& formatter_table() { return HANDLERS; }

bool apply_candidate(docx::WordDocument& document, const FormattingCandidate& candidate) {
  const Formatter formatter = HANDLERS[core::index_of(candidate.candidate_type)];
  if (!formatter) return false;
  try {
    formatter(document, candidate);
    return true;
  } catch (...) {
    return false;
  }
}

void _safe_set_east_asia(docx::Run run, const std::string& font_name) noexcept {
  try {
    run.set_east_asia_font(font_name);
  } catch (...) {
    // The ascii/hAnsi change already made stays.
  }
}

void _format_font_unify(docx::WordDocument& document, const FormattingCandidate& c) {
  docx::Run run = run_at(paragraph_at(document, c.paragraph_index), c.run_index);
  // Each script's face on its own: a Latin face set as the East Asian one would leave kana
  // and kanji without glyphs.
  const std::string_view latin = c.target_font();
  const std::string east_asia(c.target_east_asia_font());
  if (!latin.empty()) run.set_font_name(latin);
  if (!east_asia.empty()) _safe_set_east_asia(run, east_asia);
}

void _format_font_size_unify(docx::WordDocument& document, const FormattingCandidate& c) {
  docx::Run run = run_at(paragraph_at(document, c.paragraph_index), c.run_index);
  run.set_size_pt(c.target_pt());
}

void _format_line_spacing(docx::WordDocument& document, const FormattingCandidate& c) {
  docx::Paragraph p = paragraph_at(document, c.paragraph_index);
  p.set_line_spacing_multiple(c.target_line_spacing());
}

void _format_margin_fix(docx::WordDocument&, const FormattingCandidate&) {
  // No target margins are defined: the candidate only reports the current ones.
}

void _format_article_header(docx::WordDocument& document, const FormattingCandidate& c) {
  const docx::Paragraph p = paragraph_at(document, c.paragraph_index);
  const std::string whole = p.text();
  // The same rule and extent that the analysis judged "already bold" by.
  const core::ArticleHeaderData* data = c.data_as<core::ArticleHeaderData>();
  const auto extent = data && data->title_continued
                          ? core::continued_title_extent(whole)
                          : core::heading_bold_extent(whole);
  if (!extent) throw std::runtime_error("not an article heading");
  std::vector<docx::Run> runs = p.text_runs();
  // Checked before anything changes: a heading run that cannot be split leaves it whole.
  std::size_t pos = 0;
  for (const docx::Run& r : runs) {
    if (pos >= *extent) break;
    pos += r.text().size();
    if (pos > *extent && r.properties_hold_text()) throw std::runtime_error("heading run cannot be split");
  }
  pos = 0;
  for (docx::Run& r : runs) {
    if (pos >= *extent) break;
    std::string t = r.text();
    const std::size_t begin = pos;
    pos += t.size();
    if (pos > *extent) {
      // Body text follows in the same run: it keeps its look in a run of its own.
      r.split_at(*extent - begin);
      forget_runs();
      t.resize(*extent - begin);
    }
    if (!text::is_blank(t)) r.set_bold(true);
  }
}

void _format_indent_fix(docx::WordDocument& document, const FormattingCandidate& c) {
  docx::Paragraph p = paragraph_at(document, c.paragraph_index);
  p.set_left_indent_emu(c.target_indent_emu());
}

void _format_remove_extra_break(docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= document.paragraph_count()) return;
  // A join across a page end: the empty paragraph between the halves goes first, unless its
  // own candidate (applied before, from the end backwards) took it already.
  const auto index = static_cast<std::size_t>(i);
  const auto* data = c.data_as<core::BreakData>();
  if (data && data->next_index > index + 1 && text::is_blank(document.paragraph(index + 1).text())) {
    // Checked before the empty paragraph goes, so that a refused join changes nothing.
    if (index + 2 >= document.paragraph_count() || text::is_blank(document.paragraph(index + 2).text())) {
      throw std::runtime_error("no back");
    }
    if (document.paragraph(index).has_section_break()) throw std::runtime_error("front ends a section");
    if (!document.adjacent_in_body(index) || !document.adjacent_in_body(index + 1)) {
      throw std::runtime_error("not adjacent");
    }
    remove_blank_paragraph(document, index + 1);
  }
  docx::Paragraph front = document.paragraph(static_cast<std::size_t>(i));
  const docx::Paragraph back = document.paragraph(static_cast<std::size_t>(i) + 1);
  // Checked before anything is trimmed, so that a refused join changes nothing.
  if (front.has_section_break()) throw std::runtime_error("front ends a section");
  if (!document.adjacent_in_body(static_cast<std::size_t>(i))) throw std::runtime_error("not adjacent");

  std::vector<docx::Run> front_runs = front.text_runs();
  trim_trailing(front_runs);
  const std::string front_text = joined_text(front_runs);
  // The back may hold a whole chain already joined onto it: only its leading
  // runs are read, up to the first with text, so that a chain stays linear.
  docx::FormFieldTracker fields;
  back.visit_text_runs([&](docx::Run& r) {
    if (fields.step(r)) return false;  // a text form field's result keeps its blanks
    const std::string t = r.text();
    const std::string_view kept = text::trim_left(t);
    if (kept.empty()) {
      if (!t.empty()) r.set_text("");
      return true;
    }
    const bool spaced = core::needs_join_space(front_text, kept);
    if (spaced) {
      r.set_text(" " + std::string(kept));
    } else if (kept.size() != t.size()) {
      r.set_text(kept);
    }
    return false;
  });
  document.move_content_and_remove_next(static_cast<std::size_t>(i));
}

void _format_remove_empty_paragraph(docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  if (i < 0 || static_cast<std::size_t>(i) >= document.paragraph_count()) return;
  remove_blank_paragraph(document, static_cast<std::size_t>(i));
}

void _format_normalize_space(docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  if (i < 0 || static_cast<std::size_t>(i) >= document.paragraph_count()) return;
  const core::SharedText* normalized = c.normalized_text();
  if (!normalized) return;
  docx::Paragraph p = document.paragraph(static_cast<std::size_t>(i));
  const std::string whole = p.text();
  if (whole.empty()) return;
  const auto deletions = core::normalize_deletions(whole);
  // Only blanks may go: a paragraph whose text no longer normalizes to the proposal
  // (the file changed since the analysis) is left alone.
  if (core::apply_deletions(whole, deletions) != *normalized) {
    throw std::runtime_error("text changed");
  }
  // Deleting where the blanks stand keeps every character in its run, field result,
  // hyperlink, content control or insertion, with its own formatting.
  p.erase_text(deletions);
}

ScopedRunCache::ScopedRunCache() : state_(std::make_unique<State>()), previous_(run_cache) { run_cache = state_.get(); }

ScopedRunCache::~ScopedRunCache() { run_cache = previous_; }

void ScopedRunCache::forget() { *state_ = State{}; }

docx::Run run_of(const docx::Paragraph& paragraph, int index) {
  try {
    return run_at(paragraph, index);
  } catch (const std::out_of_range&) {
    return {};
  }
}

}  // namespace pactline::formatting
