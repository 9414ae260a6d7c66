#include "app/services/analyzers/paragraph_record.h"

#include <iterator>
#include <string>
#include <vector>

#include "app/services/analyzers/analyzer.h"

namespace pactline::analyzers {

std::vector<core::FormattingCandidate> Analyzer::analyze_records(const ParagraphRecords& records,
                                                                 const StyleOptions& style_options) const {
  return analyze(records.document(), style_options);
}

std::vector<core::FormattingCandidate> AppendingAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                          const StyleOptions& style_options) const {
  std::vector<core::FormattingCandidate> out;
  append_records(records, style_options, out);
  return out;
}

void Analyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                              std::vector<core::FormattingCandidate>& out) const {
  std::vector<core::FormattingCandidate> found = analyze_records(records, style_options);
  out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

ParagraphRecords::ParagraphRecords(const docx::WordDocument& document) : document_(&document) {
  const std::size_t n = document.paragraph_count();
  records_.resize(n);
  std::vector<docx::Paragraph::OwnRun> own;  // reused: one walk's worth at a time
  std::vector<std::size_t> first_run(n + 1, 0);  // where each paragraph's runs start in runs_
  for (std::size_t i = 0; i < n; ++i) {
    ParagraphRecord& r = records_[i];
    r.handle = document.paragraph(i);
    r.text = r.handle.text_and_own_runs(own);
    const std::string& text = r.text;
    first_run[i] = runs_.size();
    for (const auto& [run, begin, end] : own) {
      const docx::Run::Looks looks = run.looks();
      // A run that holds the paragraph's whole text (most paragraphs have one) shares it.
      core::SharedText shared =
          begin == 0 && end == text.size() ? r.text : core::SharedText(text.substr(begin, end - begin));
      runs_.push_back({std::move(shared), looks.font_name ? font_name(*looks.font_name) : nullptr, looks.size_emu});
    }
    const docx::Paragraph::Looks looks = r.handle.looks();
    r.line_spacing = looks.line_spacing;
    r.left_indent_emu = looks.left_indent_emu;
    r.first_line_indent_emu = looks.first_line_indent_emu;
    r.tab_stop_count = looks.tab_stop_count;
    r.has_section_break = looks.has_section_break;
    r.adjacent_to_next = document.adjacent_in_body(i);
  }
  // The list of runs has stopped growing: each paragraph's share of it can be pointed at.
  first_run[n] = runs_.size();
  for (std::size_t i = 0; i < n; ++i) {
    records_[i].runs = std::span<const RunRecord>(runs_).subspan(first_run[i], first_run[i + 1] - first_run[i]);
  }
}

const std::string* ParagraphRecords::font_name(std::string_view name) {
  const auto found = font_names_.find(name);  // a contract names a handful of fonts
  return &*(found != font_names_.end() ? found : font_names_.emplace(name).first);
}

}  // namespace pactline::analyzers
