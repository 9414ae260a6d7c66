#include "app/services/analyzers/space_analyzer.h"

#include "app/services/analyzers/layout_protection_analyzer.h"

namespace pactline::analyzers {

SpaceAnalyzer::Deletions SpaceAnalyzer::normalize_deletions(std::string_view text) {
  return core::normalize_deletions(text);
}

std::string SpaceAnalyzer::apply_deletions(std::string_view text, const Deletions& deletions) {
  return core::apply_deletions(text, deletions);
}

std::string SpaceAnalyzer::normalize(std::string_view text) { return core::normalize(text); }

std::vector<core::FormattingCandidate> SpaceAnalyzer::analyze(const docx::WordDocument& document,
                                                              const StyleOptions& /*style_options*/) const {
  const std::vector<ProtectionInfo> protection = LayoutProtectionAnalyzer().analyze(document);
  std::vector<core::FormattingCandidate> out;
  const auto paragraphs = document.paragraphs();
  for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
    const std::string text = paragraphs[pi].text();
    if (text.empty()) continue;
    std::string normalized = normalize(text);
    if (normalized == text) continue;

    const ProtectionInfo none;
    const ProtectionInfo& info = pi < protection.size() ? protection[pi] : none;
    core::FormattingCandidate c("space:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, text,
                                normalized);
    c.enabled = !info.is_protected;
    if (info.is_protected) {
      const auto description = info.primary_reason() ? protection_description(*info.primary_reason()) : std::nullopt;
      c.reason = description ? std::string(*description) : "保護対象のため初期状態では除外しています";
    } else {
      c.reason = "連続する空白を整理";
    }
    c.data = core::SpaceData{std::move(normalized), info.is_protected, info.primary_reason(), info.reasons};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
