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

namespace {

// The body's texts are written one after another; each full stretch of about this size
// becomes one shared block, of which every paragraph's and run's text is a part. No text
// of its own per paragraph or run: a long contract's records stay about the size of its
// text. The margin keeps the last paragraph of a block from growing the buffer.
constexpr std::size_t TEXT_BLOCK = 1 << 20;
constexpr std::size_t TEXT_MARGIN = 1 << 16;

}  // namespace

ParagraphRecords::ParagraphRecords(const docx::WordDocument& document) : document_(&document) {
  const std::size_t n = document.paragraph_count();
  records_.resize(n);
  std::vector<docx::Paragraph::OwnRun> own;  // reused: one walk's worth at a time
  // Of the paragraphs first_pending.. (not yet shared): their texts one after another, their
  // runs, and where each paragraph's text and runs start.
  std::size_t first_pending = 0;
  std::string texts;
  texts.reserve(TEXT_BLOCK);
  std::vector<RunRecord> runs;
  std::vector<std::pair<std::size_t, std::size_t>> run_stretch;  // each run's, in `texts`
  std::vector<std::size_t> text_begin(n + 1, 0);
  std::vector<std::size_t> first_run(n + 1, 0);
  // The pending texts become one block, and their paragraphs' and runs' texts parts of it.
  // The runs' list moves as it is: the paragraphs' views of it stay good.
  auto share_pending = [&](std::size_t end) {
    const core::SharedText block(texts);
    runs.shrink_to_fit();
    for (std::size_t p = first_pending; p < end; ++p) {
      records_[p].text = block.slice(text_begin[p], text_begin[p + 1] - text_begin[p]);
      for (std::size_t k = first_run[p]; k < first_run[p + 1]; ++k) {
        runs[k].text = block.slice(run_stretch[k].first, run_stretch[k].second - run_stretch[k].first);
      }
      records_[p].runs = std::span<const RunRecord>(runs).subspan(first_run[p], first_run[p + 1] - first_run[p]);
    }
    run_blocks_.push_back(std::move(runs));
    runs = {};
    run_stretch.clear();
    texts.clear();
    first_pending = end;
  };
  for (std::size_t i = 0; i < n; ++i) {
    ParagraphRecord& r = records_[i];
    r.handle = document.paragraph(i);
    text_begin[i] = texts.size();
    r.handle.append_text_and_own_runs(texts, own);
    first_run[i] = runs.size();
    for (const auto& [run, begin, end] : own) {
      const docx::Run::Looks looks = run.looks();
      runs.push_back({{}, looks.font_name ? font_name(*looks.font_name) : nullptr, looks.size_emu});
      run_stretch.emplace_back(begin, end);
    }
    first_run[i + 1] = runs.size();
    text_begin[i + 1] = texts.size();
    const docx::Paragraph::Looks looks = r.handle.looks();
    r.line_spacing = looks.line_spacing;
    r.left_indent_emu = looks.left_indent_emu;
    r.first_line_indent_emu = looks.first_line_indent_emu;
    r.tab_stop_count = looks.tab_stop_count;
    r.has_section_break = looks.has_section_break;
    r.adjacent_to_next = document.adjacent_in_body(i);
    if (texts.size() + TEXT_MARGIN >= TEXT_BLOCK) share_pending(i + 1);
  }
  share_pending(n);
}

const std::string* ParagraphRecords::font_name(std::string_view name) {
  const auto found = font_names_.find(name);  // a contract names a handful of fonts
  return &*(found != font_names_.end() ? found : font_names_.emplace(name).first);
}

}  // namespace pactline::analyzers
