#include "app/services/analyzers/empty_paragraph_analyzer.h"

#include <optional>

#include "app/services/analyzers/break_analyzer.h"
#include "app/services/analyzers/layout_protection_analyzer.h"
#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/text_search.h"

namespace pactline::analyzers {

bool EmptyParagraphAnalyzer::_has_page_break(const docx::Paragraph& paragraph) {
  try {
    return paragraph.has_page_break();
  } catch (...) {
    return false;
  }
}

// Any keyword settles it; a company name needs both a mark and the regex. Blank text is never a
// signature block.
bool EmptyParagraphAnalyzer::_is_signature_block(std::string_view text) {
  static const text::Regex company(RE_COMPANY);
  static const text::NeedleSet keywords(EMPTY_SIGNATURE_KEYWORDS);
  static const text::NeedleSet company_marks(COMPANY_MARKS);
  const std::string_view s = text::trim(text);
  if (s.empty()) return false;
  if (keywords.found_in(s)) return true;
  return company_marks.found_in(s) && company.search(s);
}

namespace {

bool is_framed(const docx::Paragraph& paragraph) { return paragraph.has_frame(); }

}  // namespace

std::vector<core::FormattingCandidate> EmptyParagraphAnalyzer::analyze(const docx::WordDocument& document,
                                                                       const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

std::vector<core::FormattingCandidate> EmptyParagraphAnalyzer::analyze_records(
    const ParagraphRecords& records, const StyleOptions& /*style_options*/) const {
  std::vector<core::FormattingCandidate> out;
  const docx::WordDocument& document = records.document();
  const std::size_t n = records.size();
  auto is_empty = [&](std::size_t i) { return text::is_blank(records[i].text.view()); };
  // The joins of the line-break rule, planned only when an empty paragraph may lie inside a
  // sentence: one before a heading, an item or a date never does.
  std::optional<std::vector<std::size_t>> joins;
  const auto joined_across = [&](std::size_t gap) {
    if (gap == 0 || gap + 1 >= n) return false;
    const core::DocumentStructure& structure = records.structure();
    if (core::DocumentStructure::stands_alone(structure[gap - 1]) ||
        !BreakAnalyzer::_back_ok(records[gap + 1].text.view(), structure[gap + 1]).first) {
      return false;
    }
    if (!joins) joins = BreakAnalyzer::_join_plan(records);
    return (*joins)[gap - 1] == gap + 1;
  };

  std::size_t i = 0;
  while (i < n) {
    if (!is_empty(i)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t end = i + 1;
    while (end < n && is_empty(end) && records[end - 1].adjacent_to_next) ++end;
    i = end;
    const std::size_t size = end - start;
    if (size < 2) {
      // One empty paragraph where a page end cut a sentence: it goes with the join of the two
      // halves. A lone empty paragraph anywhere else is a separator and stays.
      if (joined_across(start)) {
        static const core::SharedText page_end_reason("ページ末で文を分けている空段落を削除（前後の行を結合）");
        static const core::SharedText before("（空段落）");
        static const core::SharedText after("（削除）");
        core::FormattingCandidate c("empty:" + std::to_string(start), CANDIDATE_TYPE, static_cast<int>(start), -1,
                                    before, after);
        c.reason = page_end_reason;
        c.data = core::EmptyParagraphData{start, size};
        out.push_back(std::move(c));
      }
      continue;
    }
    bool keep = false;
    for (std::size_t j = start; j < end && !keep; ++j) {
      // Deleting a paragraph that only looks empty would lose a page division,
      // a section break, a picture, a bookmark, a field, a list number ...
      // ... or a frame, which shows its borders and shading even when empty (the first of the
      // group stays anyway).
      keep = _has_page_break(records[j].handle) || !records[j].handle.is_removable_blank() ||
             document.structure(j).numbered || (j > start && is_framed(records[j].handle));
    }
    if (keep) continue;
    if (end < n && _is_signature_block(records[end].text.view())) continue;
    // A framed paragraph floats beside the text rather than standing between its lines, and
    // other clients anchor its frame in the paragraph after it (they keep that one whatever
    // a tracked copy asks): the separator kept is then that paragraph too.
    const bool framed = is_framed(records[start].handle);
    const std::size_t first_removed = start + (framed ? 2 : 1);
    if (first_removed >= end) continue;
    const core::SharedText reason(
        framed ? "連続する " + std::to_string(size) + " 個の空段落のうち 3 個目以降を削除（枠付きの段落と次の1個は保持）"
               : "連続する " + std::to_string(size) + " 個の空段落のうち 2 個目以降を削除（最初の1個は条文区切りとして保持）");
    for (std::size_t j = first_removed; j < end; ++j) {
      static const core::SharedText before("（空段落）");
      static const core::SharedText after("（削除）");
      core::FormattingCandidate c("empty:" + std::to_string(j), CANDIDATE_TYPE, static_cast<int>(j), -1, before, after);
      c.reason = reason;
      c.data = core::EmptyParagraphData{start, size};
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace pactline::analyzers
