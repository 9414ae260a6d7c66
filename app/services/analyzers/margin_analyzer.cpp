/*
 * Lists the margins of a document's sections as candidates, one per section in document order,
 * when the margin policy asks for a change. Both entry points meet in analyze(), which reads
 * sections and no paragraphs, so the records serve only to lead back to their document.
 */
#include "app/services/analyzers/margin_analyzer.h"


namespace pactline::analyzers {

core::MarginValues MarginAnalyzer::_dump_margins(const docx::Section& section) {
  const docx::Margins m = section.margins();
  return {m.top, m.bottom, m.left, m.right};
}

std::vector<core::FormattingCandidate> MarginAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                       const StyleOptions& style_options) const {
  return analyze(records.document(), style_options);
}

std::vector<core::FormattingCandidate> MarginAnalyzer::analyze(const docx::WordDocument& document,
                                                               const StyleOptions& style_options) const {
  const std::string& policy = style_options.margin_policy;
  std::vector<core::FormattingCandidate> out;
  if (!style_options.usable("margin_policy") || policy == "keep_current") return out;
  const auto sections = document.sections();
  for (std::size_t si = 0; si < sections.size(); ++si) {
    const std::string number = std::to_string(si + 1);
    // Ids count sections from 0 and the shown text from 1: the first is "margin:0" and セクション1.
    // Both indices are -1 because no paragraph or run belongs to it.
    core::FormattingCandidate c("margin:" + std::to_string(si), CANDIDATE_TYPE, -1, -1,
                                "セクション" + number + " 余白", "セクション" + number + " 余白（推奨値に統一）");
    c.reason = "余白ポリシー: " + policy;
    c.data = core::MarginData{si, _dump_margins(sections[si])};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
