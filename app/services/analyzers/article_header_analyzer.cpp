#include "app/services/analyzers/article_header_analyzer.h"

#include <array>

#include "app/services/analyzers/style_options.h"
#include "app/utils/text.h"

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

// Closing brackets that end a title.
constexpr std::array<std::string_view, 7> TITLE_CLOSERS = {"）", ")", "】", "〕", "］", "」", "』"};

// A heading whose bracketed title the line end cut: 「第576条（…代金の支払の拒」, a bracket
// opened after the number and closed nowhere on the line.
bool title_left_open(std::string_view text, const LineStructure& line) {
  if (line.kind != LineKind::ARTICLE) return false;
  const std::string_view rest = text::trim(text.substr(line.number_end));
  if (rest.empty() || rest.find("。") != std::string_view::npos) return false;
  const char32_t open = text::first_char(rest);
  if (!(open == U'（' || open == U'(' || open == U'【' || open == U'〔' || open == U'［' || open == U'「' ||
        open == U'『')) {
    return false;
  }
  for (std::string_view closer : TITLE_CLOSERS) {
    if (rest.find(closer) != std::string_view::npos) return false;
  }
  return true;
}

// The article number is written in kanji, as statutes write it (第十二条, not 第12条).
bool in_statute_notation(std::string_view text, const LineStructure& line) {
  std::size_t at = line.head_begin + std::string_view("第").size();
  while (at < text.size()) {
    std::size_t next = at;
    const char32_t c = text::decode_next(text, next);
    if (!text::is_space(c)) return c >= U'一' && (c == U'一' || c == U'二' || c == U'三' || c == U'四' || c == U'五' ||
                                                  c == U'六' || c == U'七' || c == U'八' || c == U'九' || c == U'十' ||
                                                  c == U'百' || c == U'千' || c == U'〇');
    at = next;
  }
  return false;
}

}  // namespace

std::optional<std::size_t> ArticleHeaderAnalyzer::_continued_title_extent(std::string_view text) {
  std::size_t close = std::string_view::npos;
  std::size_t close_end = 0;
  for (std::string_view closer : TITLE_CLOSERS) {
    const std::size_t at = text.find(closer);
    if (at < close) {
      close = at;
      close_end = at + closer.size();
    }
  }
  if (close == std::string_view::npos || text::is_blank(text.substr(0, close))) return std::nullopt;
  if (text.substr(0, close).find("。") != std::string_view::npos) return std::nullopt;
  return text::is_blank(text.substr(close_end)) ? text.size() : close_end;
}

std::optional<std::size_t> ArticleHeaderAnalyzer::_bold_extent(std::string_view text) {
  // Most paragraphs are body text: only a line that opens with 第, 附 or a bracket is read.
  const std::string_view t = text::trim_left(text);
  if (t.empty()) return std::nullopt;
  const char32_t first = text::first_char(t);
  if (first != U'第' && first != U'附' && first != U'（' && first != U'(') return std::nullopt;
  return _bold_extent(text, core::read_line(text));
}

std::optional<std::size_t> ArticleHeaderAnalyzer::_bold_extent(std::string_view text, const LineStructure& line) {
  switch (line.kind) {
    case LineKind::ARTICLE:
      // The heading words alone on the line, or its title running on past the line end: the
      // whole paragraph, blanks after them included.
      if (title_left_open(text, line)) return text.size();
      // 「第五百七十一条　削除」 in statute notation reads as the number and its text, like every
      // heading there: the number alone is bold. 「第7条　削除」 in a contract is a heading line.
      if (line.deleted && in_statute_notation(text, line)) return line.number_end;
      return text::is_blank(text.substr(line.title_end)) ? text.size() : line.title_end;
    case LineKind::CAPTION:
    case LineKind::DIVISION:
    case LineKind::SUPPLEMENTARY:
      return text.size();
    default:
      return std::nullopt;
  }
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
    const std::string_view part = std::string_view(t).substr(0, extent - pos);
    pos += t.size();
    if (text::is_blank(part)) return true;
    any = true;
    bold = r.bold() == true;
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
  const std::string article_style = option_text(style_options, "article_style", "keep_notation");
  std::vector<core::FormattingCandidate> out;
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
    open_title = title_left_open(text.view(), line);
    if (line.kind == LineKind::CAPTION && (!heads_text(next_kind[pi]) || !has_japanese_word(text.view()))) continue;
    const auto extent = continued ? _continued_title_extent(text.view()) : _bold_extent(text.view(), line);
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
