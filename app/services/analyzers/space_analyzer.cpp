#include "app/services/analyzers/space_analyzer.h"

#include "app/core/text_pool.h"
#include "app/core/text_rules.h"
#include "app/services/analyzers/layout_protection_analyzer.h"

namespace pactline::analyzers {

SpaceAnalyzer::Deletions SpaceAnalyzer::normalize_deletions(std::string_view text) {
  return core::normalize_deletions(text);
}

std::string SpaceAnalyzer::apply_deletions(std::string_view text, const Deletions& deletions) {
  return core::apply_deletions(text, deletions);
}

std::string SpaceAnalyzer::normalize(std::string_view text) { return core::normalize(text); }

bool SpaceAnalyzer::may_change(std::string_view text) {
  // Step 1 needs 第 followed by a blank, and 条; steps 2 and 3 need three blanks of one
  // kind in a row.
  return (text.find("条") != std::string_view::npos && core::has_spaced_article_start(text)) ||
         text.find("   ") != std::string_view::npos || text.find("　　　") != std::string_view::npos;
}

std::vector<core::FormattingCandidate> SpaceAnalyzer::analyze(const docx::WordDocument& document,
                                                              const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

std::vector<core::FormattingCandidate> SpaceAnalyzer::analyze_records(const ParagraphRecords& records,
                                                                      const StyleOptions& /*style_options*/) const {
  std::vector<core::FormattingCandidate> out;
  core::TextPool reasons;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const core::SharedText& shared = records[pi].text;
    const std::string& text = shared;
    if (text.empty() || !may_change(text)) continue;
    std::string normalized = normalize(text);
    if (normalized == text) continue;

    // Judged only where there is something to protect.
    const ProtectionInfo info = LayoutProtectionAnalyzer::protection(records[pi]);
    const core::SharedText after(std::move(normalized));
    core::FormattingCandidate c("space:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, shared, after);
    c.enabled = !info.is_protected;
    if (info.is_protected) {
      const auto description = info.primary_reason() ? protection_description(*info.primary_reason()) : std::nullopt;
      c.reason = reasons.intern(description ? *description : "保護対象のため初期状態では除外しています");
    } else {
      c.reason = reasons.intern("連続する空白を整理");
    }
    c.data = core::SpaceData{after, info.is_protected, info.primary_reason(), info.reasons};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
