#include "app/services/analyzers/paragraph_record.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/services/analyzers/analyzer.h"
#include "app/utils/parallel.h"

namespace pactline::analyzers {

std::vector<core::FormattingCandidate> Analyzer::analyze_records(const ParagraphRecords& records,
                                                                 const StyleOptions& style_options) const {
  return analyze(records.document(), style_options);
}

std::vector<core::FormattingCandidate> AppendingAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                          const StyleOptions& style_options) const {
  std::vector<core::FormattingCandidate> out;
  Findings findings(out);
  append_records(records, style_options, findings);
  return out;
}

void Analyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                              Findings& out) const {
  std::vector<core::FormattingCandidate> found = analyze_records(records, style_options);
  out.settle(found.size());
  for (core::FormattingCandidate& c : found) out.push_back(std::move(c));
}

void ParagraphRecord::set_looks(const docx::Paragraph::Looks& looks) {
  has_line_spacing_ = looks.line_spacing.has_value();
  if (looks.line_spacing) {
    line_spacing_ = looks.line_spacing->value;
    line_spacing_is_multiple_ = looks.line_spacing->is_multiple;
  }
  has_left_indent_ = looks.left_indent_emu.has_value();
  left_indent_emu_ = looks.left_indent_emu.value_or(0);
  has_first_line_indent_ = looks.first_line_indent_emu.has_value();
  first_line_indent_emu_ = looks.first_line_indent_emu.value_or(0);
  tab_stop_count = looks.tab_stop_count;
  has_section_break = looks.has_section_break;
}

namespace {

// The body's texts are written one after another; each full stretch of about this size
// becomes one shared block, of which every paragraph's and run's text is a part. No text
// of its own per paragraph or run: a long contract's records stay about the size of its
// text. The margin keeps the last paragraph of a block from growing the buffer.
constexpr std::size_t TEXT_BLOCK = 1 << 20;
constexpr std::size_t TEXT_MARGIN = 1 << 16;
// Paragraphs read on one thread at least: fewer are not worth a thread.
constexpr std::size_t MIN_PARAGRAPHS_PER_THREAD = 2048;
constexpr std::size_t MAX_STRETCHES = 8;

}  // namespace

// Reads paragraphs [first, last) into records_ [first, last), their runs into `blocks`, and
// the fonts they name into `fonts`, of which the runs hold the names for now.
void ParagraphRecords::read_stretch(std::size_t first, std::size_t last, std::deque<std::vector<RunRecord>>& blocks,
                                    FontNames& fonts) {
  const docx::WordDocument& document = *document_;
  auto font_name = [&](std::string_view name) {
    const auto found = fonts.find(name);  // a contract names a handful of fonts
    return &*(found != fonts.end() ? found : fonts.emplace(name).first);
  };
  std::vector<docx::Paragraph::OwnRun> own;  // reused: one walk's worth at a time
  // Of the paragraphs first_pending.. (not yet shared): their texts one after another, their
  // runs, and where each one's text and runs start. Reused from block to block, so that
  // building leaves no trail of freed lists behind.
  std::size_t first_pending = first;
  std::string texts;
  texts.reserve(TEXT_BLOCK);
  std::vector<RunRecord> runs;
  std::vector<std::size_t> text_begin;
  std::vector<std::size_t> first_run;
  // The pending texts become one block, and their paragraphs' and runs' texts parts of it.
  auto share_pending = [&](std::size_t end) {
    text_begin.push_back(texts.size());
    first_run.push_back(runs.size());
    const core::SharedText block(texts);
    // Kept at its size, in a list that never moves: the paragraphs' views of it stay good.
    const std::vector<RunRecord>& kept = blocks.emplace_back(runs.begin(), runs.end());
    for (std::size_t p = first_pending; p < end; ++p) {
      const std::size_t k = p - first_pending;
      records_[p].text = block.slice(text_begin[k], text_begin[k + 1] - text_begin[k]);
      records_[p].runs = std::span<const RunRecord>(kept).subspan(first_run[k], first_run[k + 1] - first_run[k]);
    }
    texts.clear();
    runs.clear();
    text_begin.clear();
    first_run.clear();
    first_pending = end;
  };
  for (std::size_t i = first; i < last; ++i) {
    ParagraphRecord& r = records_[i];
    r.handle = document.paragraph(i);
    text_begin.push_back(texts.size());
    first_run.push_back(runs.size());
    r.handle.append_text_and_own_runs(texts, own);
    for (const auto& [run, begin, end] : own) {
      const docx::Run::Looks looks = run.looks();
      // Counted in the paragraph's text: a part's at most, far below 4 GB.
      const std::size_t offset = begin - text_begin.back();
      runs.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(end - begin),
                      looks.latin_font ? font_name(*looks.latin_font) : nullptr,
                      looks.east_asia_font ? font_name(*looks.east_asia_font) : nullptr, looks.size_emu});
    }
    r.set_looks(r.handle.looks());
    r.adjacent_to_next = document.adjacent_in_body(i);
    if (texts.size() + TEXT_MARGIN >= TEXT_BLOCK) share_pending(i + 1);
  }
  share_pending(last);
}

ParagraphRecords::ParagraphRecords(const docx::WordDocument& document) : document_(&document) {
  const std::size_t n = document.paragraph_count();
  records_.resize(n);
  // A long contract's paragraphs are read in stretches side by side; the body is only read.
  const std::size_t stretches = std::clamp<std::size_t>(n / MIN_PARAGRAPHS_PER_THREAD, 1, MAX_STRETCHES);
  std::vector<std::deque<std::vector<RunRecord>>> blocks(stretches);
  std::vector<FontNames> fonts(stretches);
  parallel::for_each_index(stretches, [&](std::size_t k) {
    read_stretch(n * k / stretches, n * (k + 1) / stretches, blocks[k], fonts[k]);
  });
  // Every name once for the whole document: the runs point at the one copy.
  for (std::size_t k = 0; k < stretches; ++k) {
    for (std::vector<RunRecord>& block : blocks[k]) {
      for (RunRecord& run : block) {
        if (run.latin_font) run.latin_font = font_name(*run.latin_font);
        if (run.east_asia_font) run.east_asia_font = font_name(*run.east_asia_font);
      }
      run_blocks_.push_back(std::move(block));  // its data stays where the records' views point
    }
    FontNames().swap(fonts[k]);
  }
}

const std::string* ParagraphRecords::font_name(std::string_view name) {
  const auto found = font_names_.find(name);  // a contract names a handful of fonts
  return &*(found != font_names_.end() ? found : font_names_.emplace(name).first);
}

const core::DocumentStructure& ParagraphRecords::structure() const {
  // Analyzers that run side by side may ask at once; one of them makes it.
  std::call_once(structure_made_, [this] {
    structure_ = std::make_unique<core::DocumentStructure>(records_.size(),
                                                           [this](std::size_t i) { return records_[i].text.view(); });
  });
  return *structure_;
}

}  // namespace pactline::analyzers
