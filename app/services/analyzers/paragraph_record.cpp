#include "app/services/analyzers/paragraph_record.h"

#include <string>
#include <vector>

#include "app/services/analyzers/analyzer.h"

namespace pactline::analyzers {

std::vector<core::FormattingCandidate> Analyzer::analyze_records(const ParagraphRecords& records,
                                                                 const StyleOptions& style_options) const {
  return analyze(records.document(), style_options);
}

ParagraphRecords::ParagraphRecords(const docx::WordDocument& document) : document_(&document) {
  const std::size_t n = document.paragraph_count();
  records_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    ParagraphRecord& r = records_[i];
    r.handle = document.paragraph(i);
    const auto runs = r.handle.runs();
    std::vector<std::string> run_texts;
    r.text = r.handle.text_and_run_texts(run_texts);
    r.runs.reserve(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const docx::Run& run = runs[k];
      const docx::Run::Looks looks = run.looks();
      std::string run_text = run_texts.size() == runs.size() ? std::move(run_texts[k]) : run.text();
      // A run that holds the paragraph's whole text (most paragraphs have one) shares it.
      core::SharedText shared = run_text == r.text.str() ? r.text : core::SharedText(std::move(run_text));
      const std::string* font = looks.font_name ? &*font_names_.insert(*looks.font_name).first : nullptr;
      r.runs.push_back({std::move(shared), font, looks.size_emu});
    }
    const docx::Paragraph::Looks looks = r.handle.looks();
    r.line_spacing = looks.line_spacing;
    r.left_indent_emu = looks.left_indent_emu;
    r.first_line_indent_emu = looks.first_line_indent_emu;
    r.tab_stop_count = looks.tab_stop_count;
    r.has_section_break = looks.has_section_break;
    r.adjacent_to_next = document.adjacent_in_body(i);
  }
}

}  // namespace pactline::analyzers
