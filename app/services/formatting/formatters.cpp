#include "app/services/formatting/formatters.h"

#include <cmath>
#include <stdexcept>

#include "app/services/analyzers/article_header_analyzer.h"
#include "app/services/analyzers/space_analyzer.h"
#include "app/utils/text.h"

namespace pactline::formatting {

struct ScopedRunCache::State {
  pugi::xml_node paragraph;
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
    if (run_cache->paragraph != paragraph.element()) {
      run_cache->paragraph = paragraph.element();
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

// A number from `extra`; numeric text is accepted, anything else throws.
double extra_number(const FormattingCandidate& c, const char* key, double fallback) {
  const auto it = c.extra.find(key);
  if (it == c.extra.end() || it->is_null()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
  if (it->is_string()) {
    const std::string s(text::trim(it->get_ref<const std::string&>()));
    std::size_t used = 0;
    const double value = std::stod(s, &used);
    if (used == s.size()) return value;
  }
  throw std::invalid_argument(std::string("not a number: ") + key);
}

// Removes trailing white space across the given runs, from the end inwards, so
// that the joined text reads as the analysis showed it.
void trim_trailing(std::vector<docx::Run>& runs) {
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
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

constexpr std::array<Formatter, 9> HANDLERS = {
    _format_font_unify,      _format_font_size_unify,   _format_line_spacing,
    _format_margin_fix,      _format_article_header,    _format_indent_fix,
    _format_remove_extra_break, _format_remove_empty_paragraph, _format_normalize_space,
};

}  // namespace

const std::array<Formatter, core::ALL_CANDIDATE_TYPES.size()>& _HANDLERS() { return HANDLERS; }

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
  const auto it = c.extra.find("target_font");
  if (it == c.extra.end() || it->is_null()) return;
  const std::string target = it->get<std::string>();
  if (target.empty()) return;
  run.set_font_name(target);
  _safe_set_east_asia(run, target);
}

void _format_font_size_unify(docx::WordDocument& document, const FormattingCandidate& c) {
  docx::Run run = run_at(paragraph_at(document, c.paragraph_index), c.run_index);
  run.set_size_pt(extra_number(c, "target_pt", 10.5));
}

void _format_line_spacing(docx::WordDocument& document, const FormattingCandidate& c) {
  docx::Paragraph p = paragraph_at(document, c.paragraph_index);
  p.set_line_spacing_multiple(extra_number(c, "target", 1.15));
}

void _format_margin_fix(docx::WordDocument&, const FormattingCandidate&) {
  // No target margins are defined: the candidate only reports the current ones.
}

void _format_article_header(docx::WordDocument& document, const FormattingCandidate& c) {
  const docx::Paragraph p = paragraph_at(document, c.paragraph_index);
  const std::string whole = p.text();
  // The same rule and extent that the analysis judged "already bold" by.
  const auto extent = analyzers::ArticleHeaderAnalyzer::_bold_extent(whole);
  if (!extent) throw std::runtime_error("not an article heading");
  std::size_t pos = 0;
  for (docx::Run& r : p.text_runs()) {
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
  const double target = std::trunc(extra_number(c, "target_emu", 0));
  if (!std::isfinite(target) || std::fabs(target) > 1e15) throw std::invalid_argument("target_emu");
  p.set_left_indent_emu(static_cast<std::int64_t>(target));
}

void _format_remove_extra_break(docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= document.paragraph_count()) return;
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
  back.visit_text_runs([&](docx::Run& r) {
    const std::string t = r.text();
    const std::string_view kept = text::trim_left(t);
    if (kept.empty()) {
      if (!t.empty()) r.set_text("");
      return true;
    }
    const bool spaced = !front_text.empty() && text::is_ascii_alnum(text::last_char(front_text)) &&
                        text::is_ascii_alnum(text::first_char(kept));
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
  // The file may have changed since the analysis: never delete a paragraph that holds content.
  if (!document.paragraph(static_cast<std::size_t>(i)).is_removable_blank() ||
      document.structure(static_cast<std::size_t>(i)).numbered) {
    throw std::runtime_error("paragraph is not empty");
  }
  document.remove_paragraph(static_cast<std::size_t>(i));
}

void _format_normalize_space(docx::WordDocument& document, const FormattingCandidate& c) {
  const int i = c.paragraph_index;
  if (i < 0 || static_cast<std::size_t>(i) >= document.paragraph_count()) return;
  const auto it = c.extra.find("normalized");
  if (it == c.extra.end() || it->is_null()) return;
  const std::string normalized = it->get<std::string>();
  docx::Paragraph p = document.paragraph(static_cast<std::size_t>(i));
  const std::string whole = p.text();
  if (whole.empty()) return;
  const auto deletions = analyzers::SpaceAnalyzer::normalize_deletions(whole);
  // Only blanks may go: a paragraph whose text no longer normalizes to the proposal
  // (the file changed since the analysis) is left alone.
  if (analyzers::SpaceAnalyzer::apply_deletions(whole, deletions) != normalized) {
    throw std::runtime_error("text changed");
  }
  // Deleting where the blanks stand keeps every character in its run, field result,
  // hyperlink, content control or insertion, with its own formatting.
  p.erase_text(deletions);
}

ScopedRunCache::ScopedRunCache() : state_(std::make_unique<State>()), previous_(run_cache) { run_cache = state_.get(); }

ScopedRunCache::~ScopedRunCache() { run_cache = previous_; }

}  // namespace pactline::formatting
