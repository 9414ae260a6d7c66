/*
 * Finds article headings that are not bold throughout and returns one candidate per such
 * paragraph, in paragraph order. analyze() builds the records and hands over to analyze_records(),
 * which matches each heading once, measures how far bold should reach and then checks the runs in
 * that stretch. The document is only read.
 */
#include "app/services/analyzers/article_header_analyzer.h"

#include "app/services/analyzers/style_options.h"
#include "app/utils/text.h"

namespace pactline::analyzers {

std::optional<std::size_t> ArticleHeaderAnalyzer::_bold_extent(std::string_view text) {
  const auto heading = core::match_article_heading(text);
  if (!heading) return std::nullopt;
  return _bold_extent(text, *heading);
}

std::size_t ArticleHeaderAnalyzer::_bold_extent(std::string_view text, const core::ArticleHeading& heading) {
  // For a heading that ends at byte 18 of 20, two trailing blanks give 20, while visible text
  // there gives 18.
  return text::is_blank(text.substr(heading.end)) ? text.size() : heading.end;
}

bool ArticleHeaderAnalyzer::_already_bold(const docx::Paragraph& paragraph) {
  const std::string whole = paragraph.text();
  return _already_bold(paragraph, _bold_extent(whole).value_or(whole.size()));
}

bool ArticleHeaderAnalyzer::_already_bold(const docx::Paragraph& paragraph, std::size_t extent) {
  bool any = false;
  bool bold = true;
  std::size_t pos = 0;
  std::string t;  // one run's text at a time, in one buffer: this runs for every heading
  paragraph.visit_text_runs([&](docx::Run& r) {
    if (pos >= extent) return false;
    t.clear();
    r.append_text(t);
    // A run that crosses the extent is judged by its part inside: with extent 18 and 12 bytes
    // passed, a 30-byte run counts for 6.
    const std::string_view part = std::string_view(t).substr(0, extent - pos);
    pos += t.size();
    if (text::is_blank(part)) return true;
    any = true;
    // A run that sets no bold of its own compares unequal to true and counts as not bold.
    bold = r.bold() == true;
    // The result needs the visit to end at a false here, since a later bold run would set the flag
    // back to true.
    return bold;
  });
  return bold && any;
}

std::vector<core::FormattingCandidate> ArticleHeaderAnalyzer::analyze(const docx::WordDocument& document,
                                                                      const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

std::vector<core::FormattingCandidate> ArticleHeaderAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                              const StyleOptions& style_options) const {
  // The option travels in the candidate's data and has no effect on which headings are found.
  const std::string article_style = option_text(style_options, "article_style", "keep_notation");
  std::vector<core::FormattingCandidate> out;
  const core::SharedText reason("条見出しを太字化（表記はそのまま）");
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const core::SharedText& text = records[pi].text;
    if (text.empty()) continue;
    // The heading is matched once, and its extent read off the same match.
    const auto heading = core::match_article_heading(text.view());
    if (!heading) continue;
    if (_already_bold(records[pi].handle, _bold_extent(text.view(), *heading))) continue;
    core::FormattingCandidate c("article:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, text, text);
    c.reason = reason;
    c.data = core::ArticleHeaderData{article_style};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
