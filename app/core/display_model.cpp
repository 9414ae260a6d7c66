#include "app/core/display_model.h"

#include <cmath>
#include <unordered_map>

#include "app/docx/document.h"
#include "app/services/formatting/engine.h"
#include "app/utils/text.h"

namespace pactline::core {

namespace {

// Whether an applied candidate changed its paragraph: every kind does, except a font
// candidate without a target, which its formatter accepts and ignores.
bool counts_as_change(const FormattingCandidate& c) {
  if (c.candidate_type == CandidateType::REMOVE_EMPTY_PARAGRAPH) return false;
  if (c.candidate_type != CandidateType::FONT_UNIFY) return true;
  return !c.target_font().empty();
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

std::vector<ParagraphStyle> apply_candidates_virtually(const docx::WordDocument& source,
                                                       const std::vector<FormattingCandidate>& candidates) {
  docx::WordDocument copy = source.clone();
  // Paragraph element -> kinds that changed it. Joins keep the front's element, removals drop theirs.
  std::unordered_map<const void*, std::set<CandidateType>> changed;
  std::size_t count = copy.paragraph_count();
  formatting::apply_all(copy, candidates, [&](const FormattingCandidate& c, bool applied) {
    // A join that found no next paragraph succeeds without a change.
    const bool joined = copy.paragraph_count() < count;
    count = copy.paragraph_count();
    if (!applied || c.is_document_level() || !counts_as_change(c)) return;
    if (c.candidate_type == CandidateType::REMOVE_EXTRA_BREAK && !joined) return;
    const docx::Paragraph p = copy.paragraph(static_cast<std::size_t>(c.paragraph_index));
    if (p) changed[p.node_id()].insert(c.candidate_type);
  });
  std::vector<ParagraphStyle> out = extract_display_model(copy);
  const auto paragraphs = copy.paragraphs();
  for (std::size_t k = 0; k < out.size() && !changed.empty(); ++k) {
    const auto it = changed.find(paragraphs[k].node_id());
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
