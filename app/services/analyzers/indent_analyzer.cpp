/*
 * Brings body paragraphs to one explicit left indent: one walk over the records gathers the
 * voters, a count picks the most common value, and a last walk proposes it to each voter that
 * differs. When called with a document, analyze builds the records first, and the inherited
 * analyze_records leads to append_records, which does the work.
 */
#include "app/services/analyzers/indent_analyzer.h"

#include <unordered_map>

#include "app/core/article_pattern.h"
#include "app/services/analyzers/style_options.h"
#include "app/utils/text.h"

namespace pactline::analyzers {

std::vector<core::FormattingCandidate> IndentAnalyzer::analyze(const docx::WordDocument& document,
                                                               const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void IndentAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                    Findings& out) const {
  if (option_text(style_options, "indent_policy", "majority") != "majority") return;

  struct Voter {
    std::size_t index;
    std::int64_t indent;
  };
  std::vector<Voter> voters;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const std::optional<std::int64_t> indent = records[pi].left_indent_emu();
    // An explicit indent of 0 is a value and votes; a paragraph with no indent of its own neither
    // votes nor gets a candidate.
    if (!indent) continue;
    const std::string_view text = records[pi].text;
    if (text::is_blank(text) || core::is_article_heading(text)) continue;
    voters.push_back({pi, *indent});
  }
  if (voters.empty()) return;

  std::unordered_map<std::int64_t, int> counts;
  for (const Voter& v : voters) ++counts[v.indent];
  std::int64_t target = voters.front().indent;
  for (const Voter& v : voters) {  // document order: the first value met wins a tie
    // The comparison must stay strict: for indents 0, 200, 200, 0 both values count two, and the
    // target stays 0.
    if (counts[v.indent] > counts[target]) target = v.indent;
  }

  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  out.settle(voters.size() - static_cast<std::size_t>(counts[target]));
  const core::SharedText reason("インデントを多数派値に揃える");
  for (const Voter& v : voters) {
    if (v.indent == target) continue;
    const core::SharedText& text = records[v.index].text;
    // Before and after are the same text, since only formatting changes.
    core::FormattingCandidate c("indent:" + std::to_string(v.index), CANDIDATE_TYPE, static_cast<int>(v.index), -1,
                                text, text);
    c.reason = reason;
    c.data = core::IndentData{target, v.indent};
    out.push_back(std::move(c));
  }
}

}  // namespace pactline::analyzers
