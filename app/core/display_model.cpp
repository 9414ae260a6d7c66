#include "app/core/display_model.h"

#include <cmath>

#include "app/docx/document.h"
#include "app/core/virtual_model.h"
#include "app/utils/text.h"

namespace pactline::core {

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
  return apply_to_copy(copy, candidates);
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
