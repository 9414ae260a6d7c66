#include "app/services/analyzers/space_analyzer.h"

#include "app/services/analyzers/layout_protection_analyzer.h"
#include "app/utils/text.h"

namespace pactline::analyzers {

std::string SpaceAnalyzer::normalize(std::string_view text) {
  static const text::Regex article_spaced(RE_ARTICLE_SPACED);
  static const text::Regex half(RE_HALFSP_3PLUS);
  static const text::Regex full(RE_FULLSP_3PLUS);
  std::string s = article_spaced.replace_all(text, "第$1条");
  s = half.replace_all(s, " ");
  return full.replace_all(s, "　");
}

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
    c.extra["normalized"] = std::move(normalized);
    c.extra["protected"] = info.is_protected;
    if (const auto primary = info.primary_reason()) {
      c.extra["protection_reason"] = *primary;
    } else {
      c.extra["protection_reason"] = nullptr;
    }
    c.extra["protection_reasons"] = info.reasons;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pactline::analyzers
