#include "app/services/analyzers/article_header_analyzer.h"

#include <array>

#include "app/core/heading_extent.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::analyzers {
namespace {

using core::LineKind;
using core::LineStructure;

// What kind of heading a candidate bolds, for its reason.
enum Reason : std::size_t {
  ARTICLE_WHOLE,
  ARTICLE_HEAD,  // the number (and title) of a heading followed by its first clause
  CAPTION,
  PART,          // 第N編
  CHAPTER,
  SECTION,
  SUBSECTION,
  SUPPLEMENTARY,
  REASON_COUNT,
};

constexpr std::array<std::string_view, REASON_COUNT> REASONS = {
    "条見出しを太字化（表記はそのまま）",       "条見出しを太字化（本文はそのまま）",
    "条の見出し（括弧書き）を太字化（表記はそのまま）", "編見出しを太字化（表記はそのまま）",
    "章見出しを太字化（表記はそのまま）",       "節見出しを太字化（表記はそのまま）",
    "款見出しを太字化（表記はそのまま）",       "附則の見出しを太字化（表記はそのまま）",
};

Reason reason_of(const LineStructure& line, std::size_t extent, std::string_view text) {
  switch (line.kind) {
    case LineKind::ARTICLE:
      return text::is_blank(text.substr(extent)) ? ARTICLE_WHOLE : ARTICLE_HEAD;
    case LineKind::CAPTION:
      return CAPTION;
    case LineKind::DIVISION:
      return static_cast<Reason>(PART + (line.level < 4 ? line.level : 1));
    default:
      return SUPPLEMENTARY;
  }
}

// A caption heads what follows it: an article, or in 附則 a clause or its text. 「（甲）」 over
// a signature block or 「（以下余白）」 at the end heads nothing.
bool heads_text(LineKind next) {
  return next == LineKind::ARTICLE || next == LineKind::CLAUSE || next == LineKind::BODY || next == LineKind::ITEM;
}

// A caption names its article in Japanese words: 「（目的）」. A bracketed line of Latin letters
// alone (「(Signature page follows)」, 「（ＧＨＱ）」) is a remark or a name, not a caption.
bool has_japanese_word(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const char32_t c = text::decode_next(s, at);
    if ((c >= U'\u3041' && c <= U'\u30FF') || (c >= U'\u4E00' && c <= U'\u9FFF') || c == U'\u3005') return true;
  }
  return false;
}

}  // namespace

bool ArticleHeaderAnalyzer::_already_bold(const docx::Paragraph& paragraph) {
  const std::string whole = paragraph.text();
  return _already_bold(paragraph, core::heading_bold_extent(whole).value_or(whole.size()));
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
  std::vector<core::FormattingCandidate> out;
  if (!style_options.usable("article_style")) return out;
  const std::string& article_style = style_options.article_style;
  std::array<std::optional<core::SharedText>, REASON_COUNT> reasons;  // each made once, on first use
  const core::DocumentStructure& structure = records.structure();
  // The kind of the next paragraph with text, walking back from the end: one pass.
  std::vector<LineKind> next_kind(records.size(), LineKind::EMPTY);
  for (std::size_t i = records.size(); i-- > 1;) {
    next_kind[i - 1] = structure.kind(i) == LineKind::EMPTY ? next_kind[i] : structure.kind(i);
  }
  bool open_title = false;  // the paragraph before is a heading whose title runs on
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const LineStructure& line = structure[pi];
    const core::SharedText& text = records[pi].text;
    const bool continued = open_title && line.kind == LineKind::BODY;
    open_title = core::title_left_open(text.view(), line);
    if (line.kind == LineKind::CAPTION && (!heads_text(next_kind[pi]) || !has_japanese_word(text.view()))) continue;
    const auto extent = continued ? core::continued_title_extent(text.view()) : core::heading_bold_extent(text.view(), line);
    if (!extent) continue;
    if (_already_bold(records[pi].handle, *extent)) continue;
    const Reason why = continued ? ARTICLE_WHOLE : reason_of(line, *extent, text.view());
    if (!reasons[why]) reasons[why] = core::SharedText(REASONS[why]);
    core::FormattingCandidate c("article:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, text, text);
    c.reason = *reasons[why];
    c.data = core::ArticleHeaderData{article_style, continued};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
