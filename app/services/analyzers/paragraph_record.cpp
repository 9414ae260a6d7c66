#include "app/services/analyzers/paragraph_record.h"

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
    r.text = r.handle.text();
    const auto runs = r.handle.runs();
    r.runs.reserve(runs.size());
    for (const docx::Run& run : runs) {
      const auto name = run.effective_font_name();
      std::string text = run.text();
      // A run that holds the paragraph's whole text (most paragraphs have one) shares it.
      core::SharedText shared = text == r.text.str() ? r.text : core::SharedText(std::move(text));
      r.runs.push_back({std::move(shared), name ? &*font_names_.insert(*name).first : nullptr, run.size_emu()});
    }
    r.line_spacing = r.handle.line_spacing();
    r.left_indent_emu = r.handle.left_indent_emu();
    r.first_line_indent_emu = r.handle.first_line_indent_emu();
    r.tab_stop_count = r.handle.tab_stop_count();
    r.has_section_break = r.handle.has_section_break();
    r.adjacent_to_next = document.adjacent_in_body(i);
  }
}

}  // namespace pactline::analyzers
