#include "app/core/display_model.h"

#include <cmath>

#include "app/docx/document.h"
#include "app/core/virtual_model.h"
#include "app/utils/text.h"

namespace pactline::core {

std::optional<std::string> _effective_font_name(const docx::Run& run) { return run.effective_font_name(); }

std::optional<double> _safe_size_pt(const docx::Run& run) { return run.size_pt(); }

ParagraphStyle display_style(const docx::Paragraph& p) {
  ParagraphStyle ps;
  std::vector<std::string> run_texts;
  ps.text = p.text_and_run_texts(run_texts);  // one walk for the paragraph and its runs
  const auto runs = p.runs();
  ps.runs.reserve(runs.size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const docx::Run& r = runs[k];
    std::string text = run_texts.size() == runs.size() ? std::move(run_texts[k]) : r.text();
    docx::Run::Looks run = r.looks();
    ps.runs.push_back(RunStyle{std::move(text), std::move(run.font_name), docx::Run::points(run.size_emu), run.bold});
  }
  const docx::Paragraph::Looks looks = p.looks();
  if (looks.line_spacing && std::isfinite(looks.line_spacing->value)) ps.line_spacing = looks.line_spacing->value;
  ps.left_indent_emu = looks.left_indent_emu;
  ps.is_article_header = is_article_heading(ps.text);
  ps.is_empty = text::is_blank(ps.text);
  return ps;
}

std::vector<ParagraphStyle> extract_display_model(const docx::WordDocument& document) {
  std::vector<ParagraphStyle> model;
  model.reserve(document.paragraph_count());
  for (const docx::Paragraph& p : document.paragraphs()) model.push_back(display_style(p));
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
