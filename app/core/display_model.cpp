#include "app/core/display_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "app/docx/document.h"
#include "app/services/analyzers/break_analyzer.h"
#include "app/services/analyzers/space_analyzer.h"
#include "app/services/formatting/engine.h"
#include "app/utils/text.h"

namespace pactline::core {

namespace {

// A real number from `extra`; a value that is no number fails the whole application.
double extra_real(const FormattingCandidate& c, const char* key, double fallback) {
  const auto it = c.extra.find(key);
  if (it == c.extra.end() || it->is_null()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
  if (it->is_string()) return std::stod(it->get<std::string>());
  throw std::invalid_argument(std::string("not a number: ") + key);
}

// A whole number from `extra`, or absent when it cannot be read as one.
std::optional<std::int64_t> extra_integer(const FormattingCandidate& c, const char* key, std::int64_t fallback) {
  const auto it = c.extra.find(key);
  if (it == c.extra.end() || it->is_null()) return fallback;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 9e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(v));
  }
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) {
    const std::string s(text::trim(it->get<std::string>()));
    try {
      std::size_t used = 0;
      const long long v = std::stoll(s, &used);
      if (used == s.size()) return v;
    } catch (...) {
    }
  }
  return std::nullopt;
}

bool valid(const std::vector<ParagraphStyle>& out, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < out.size();
}

// Trims white space across run texts from the end (or the start) inwards.
void trim_runs(std::vector<RunStyle>& runs, std::size_t from, std::size_t to, bool trailing) {
  for (std::size_t k = 0; k < to - from; ++k) {
    RunStyle& r = runs[trailing ? to - 1 - k : from + k];
    r.text = std::string(trailing ? text::trim_right(r.text) : text::trim_left(r.text));
    if (!r.text.empty()) return;
  }
}

// Joins `back` onto `front` as the formatter does: trailing blanks of the front
// and leading blanks of the back dropped, one blank only between ASCII words.
void merge(ParagraphStyle& front, ParagraphStyle& back) {
  const std::string merged = analyzers::BreakAnalyzer::_join(front.text, back.text);
  const std::size_t front_runs = front.runs.size();
  front.runs.insert(front.runs.end(), std::make_move_iterator(back.runs.begin()),
                    std::make_move_iterator(back.runs.end()));
  trim_runs(front.runs, 0, front_runs, true);
  trim_runs(front.runs, front_runs, front.runs.size(), false);
  const std::string_view f = text::trim_right(front.text);
  const std::string_view b = text::trim_left(back.text);
  if (!f.empty() && !b.empty() && text::is_ascii_alnum(text::last_char(f)) && text::is_ascii_alnum(text::first_char(b))) {
    for (std::size_t k = front_runs; k < front.runs.size(); ++k) {
      if (front.runs[k].text.empty()) continue;
      front.runs[k].text = " " + front.runs[k].text;
      break;
    }
  }
  front.text = merged;
  front.is_empty = text::is_blank(merged);
  front.modification_types.insert(CandidateType::REMOVE_EXTRA_BREAK);
}

// Positions in the shrinking sequence, without moving records on every removal.
// Removals come from the highest index down, so position i is always the first
// live record at or after original index i.
class LiveSequence {
 public:
  explicit LiveSequence(std::size_t n) : next_(n + 1) {
    for (std::size_t k = 0; k <= n; ++k) next_[k] = k;
  }
  // Original index of the first live record at or after `k` (n when none).
  std::size_t live_from(std::size_t k) {
    std::size_t root = k;
    while (next_[root] != root) root = next_[root];
    while (next_[k] != root) {
      const std::size_t up = next_[k];
      next_[k] = root;
      k = up;
    }
    return root;
  }
  void remove(std::size_t k) { next_[k] = k + 1; }
  std::size_t size() const { return next_.size() - 1; }

 private:
  std::vector<std::size_t> next_;
};

void normalize_space(ParagraphStyle& p, const FormattingCandidate& c) {
  const auto it = c.extra.find("normalized");
  const std::string normalized = (it != c.extra.end() && it->is_string()) ? it->get<std::string>() : p.text;
  std::vector<std::string> each;
  std::string joined;
  for (const RunStyle& r : p.runs) {
    each.push_back(analyzers::SpaceAnalyzer::normalize(r.text));
    joined += each.back();
  }
  if (joined == normalized) {
    for (std::size_t k = 0; k < p.runs.size(); ++k) p.runs[k].text = each[k];
  } else if (!p.runs.empty()) {
    p.runs[0].text = normalized;
    for (std::size_t k = 1; k < p.runs.size(); ++k) p.runs[k].text.clear();
  }
  p.text = normalized;
  p.is_empty = text::is_blank(normalized);
}

// Whether an applied candidate changed its paragraph: every kind does, except a font
// candidate without a target, which its formatter accepts and ignores.
bool counts_as_change(const FormattingCandidate& c) {
  if (c.candidate_type == CandidateType::REMOVE_EMPTY_PARAGRAPH) return false;
  if (c.candidate_type != CandidateType::FONT_UNIFY) return true;
  const auto it = c.extra.find("target_font");
  return it != c.extra.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

}  // namespace

std::optional<std::string> _effective_font_name(const docx::Run& run) { return run.effective_font_name(); }

std::optional<double> _safe_size_pt(const docx::Run& run) { return run.size_pt(); }

std::vector<ParagraphStyle> extract_display_model(const docx::WordDocument& document) {
  std::vector<ParagraphStyle> model;
  model.reserve(document.paragraph_count());
  for (const docx::Paragraph& p : document.paragraphs()) {
    ParagraphStyle ps;
    for (const docx::Run& r : p.runs()) {
      ps.runs.push_back(RunStyle{r.text(), _effective_font_name(r), _safe_size_pt(r), r.bold()});
    }
    if (const auto spacing = p.line_spacing(); spacing && std::isfinite(spacing->value)) ps.line_spacing = spacing->value;
    ps.left_indent_emu = p.left_indent_emu();
    ps.text = p.text();
    ps.is_article_header = is_article_heading(ps.text);
    ps.is_empty = text::is_blank(ps.text);
    model.push_back(std::move(ps));
  }
  return model;
}

std::vector<ParagraphStyle> extract_display_model(const std::string& path) {
  return extract_display_model(docx::WordDocument::open(path));
}

std::vector<ParagraphStyle> apply_candidates_virtually(const std::vector<ParagraphStyle>& base,
                                                       const std::vector<FormattingCandidate>& candidates) {
  std::vector<ParagraphStyle> out;
  out.reserve(base.size());
  for (const ParagraphStyle& p : base) out.push_back(p.clone());

  std::vector<const FormattingCandidate*> destructive;
  for (const FormattingCandidate& c : candidates) {
    if (!c.enabled || c.is_document_level()) continue;
    if (is_destructive(c.candidate_type)) {
      destructive.push_back(&c);
      continue;
    }
    if (!valid(out, c.paragraph_index)) continue;
    ParagraphStyle& p = out[static_cast<std::size_t>(c.paragraph_index)];
    const bool run_ok = c.run_index >= 0 && static_cast<std::size_t>(c.run_index) < p.runs.size();
    bool applied = false;
    switch (c.candidate_type) {
      case CandidateType::FONT_UNIFY: {
        const auto it = c.extra.find("target_font");
        if (it != c.extra.end() && it->is_string() && !it->get<std::string>().empty() && run_ok) {
          p.runs[static_cast<std::size_t>(c.run_index)].font_name = it->get<std::string>();
          applied = true;
        }
        break;
      }
      case CandidateType::FONT_SIZE_UNIFY: {
        const double target = extra_real(c, "target_pt", 10.5);
        if (run_ok) {
          p.runs[static_cast<std::size_t>(c.run_index)].size_pt = target;
          applied = true;
        }
        break;
      }
      case CandidateType::LINE_SPACING:
        p.line_spacing = extra_real(c, "target", 1.15);
        applied = true;
        break;
      case CandidateType::ARTICLE_HEADER:
        for (RunStyle& r : p.runs) {
          if (!text::is_blank(r.text)) r.bold = true;
        }
        applied = true;
        break;
      case CandidateType::INDENT_FIX:
        if (const auto target = extra_integer(c, "target_emu", 0)) {
          p.left_indent_emu = *target;
          applied = true;
        }
        break;
      case CandidateType::NORMALIZE_SPACE:
        normalize_space(p, c);
        applied = true;
        break;
      default:
        break;
    }
    if (applied) p.modification_types.insert(c.candidate_type);
  }

  std::stable_sort(destructive.begin(), destructive.end(),
                   [](const auto* a, const auto* b) { return a->paragraph_index > b->paragraph_index; });
  LiveSequence live(out.size());
  for (const FormattingCandidate* c : destructive) {
    if (c->paragraph_index < 0) continue;
    const std::size_t at = live.live_from(static_cast<std::size_t>(c->paragraph_index));
    if (at >= live.size()) continue;
    if (c->candidate_type == CandidateType::REMOVE_EMPTY_PARAGRAPH) {
      live.remove(at);
    } else {
      const std::size_t next = live.live_from(at + 1);
      if (next >= live.size()) continue;
      merge(out[at], out[next]);
      live.remove(next);
    }
  }
  if (!destructive.empty()) {
    std::vector<ParagraphStyle> kept;
    kept.reserve(out.size());
    for (std::size_t k = live.live_from(0); k < live.size(); k = live.live_from(k + 1)) kept.push_back(std::move(out[k]));
    out = std::move(kept);
  }
  return out;
}

std::vector<ParagraphStyle> apply_candidates_virtually(const docx::WordDocument& source,
                                                       const std::vector<FormattingCandidate>& candidates) {
  docx::WordDocument copy = source.clone();
  // Paragraph element -> kinds that changed it. Joins keep the front's element, removals drop theirs.
  std::unordered_map<std::size_t, std::set<CandidateType>> changed;
  std::size_t count = copy.paragraph_count();
  formatting::apply_all(copy, candidates, [&](const FormattingCandidate& c, bool applied) {
    // A join that found no next paragraph succeeds without a change.
    const bool joined = copy.paragraph_count() < count;
    count = copy.paragraph_count();
    if (!applied || c.is_document_level() || !counts_as_change(c)) return;
    if (c.candidate_type == CandidateType::REMOVE_EXTRA_BREAK && !joined) return;
    const docx::Paragraph p = copy.paragraph(static_cast<std::size_t>(c.paragraph_index));
    if (p) changed[p.element().hash_value()].insert(c.candidate_type);
  });
  std::vector<ParagraphStyle> out = extract_display_model(copy);
  const auto paragraphs = copy.paragraphs();
  for (std::size_t k = 0; k < out.size() && !changed.empty(); ++k) {
    const auto it = changed.find(paragraphs[k].element().hash_value());
    if (it != changed.end()) out[k].modification_types = std::move(it->second);
  }
  return out;
}

std::map<int, std::vector<const FormattingCandidate*>> index_candidates_by_paragraph(
    const std::vector<FormattingCandidate>& candidates) {
  std::map<int, std::vector<const FormattingCandidate*>> index;
  for (const FormattingCandidate& c : candidates) {
    if (!c.is_document_level()) index[c.paragraph_index].push_back(&c);
  }
  return index;
}

}  // namespace pactline::core
