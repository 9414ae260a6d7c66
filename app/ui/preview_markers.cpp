#include "app/ui/preview_markers.h"

#include <algorithm>

#include "app/services/analyzers/layout_protection_analyzer.h"

namespace pactline::ui {

using core::CandidateType;

std::string _marker_label(CandidateType type) {
  switch (type) {
    case CandidateType::FONT_UNIFY: return "●フォント";
    case CandidateType::FONT_SIZE_UNIFY: return "●サイズ";
    case CandidateType::LINE_SPACING: return "●行間";
    case CandidateType::MARGIN_FIX: return "●余白";
    case CandidateType::ARTICLE_HEADER: return "●条見出し";
    case CandidateType::INDENT_FIX: return "●インデント";
    case CandidateType::REMOVE_EXTRA_BREAK: return "●改行整理";
    case CandidateType::REMOVE_EMPTY_PARAGRAPH: return "●空段落";
    case CandidateType::NORMALIZE_SPACE: return "●空白";
  }
  return "●";
}

std::string marker_color_soft(CandidateType type) {
  switch (type) {
    case CandidateType::FONT_UNIFY:
    case CandidateType::FONT_SIZE_UNIFY:
    case CandidateType::LINE_SPACING:
    case CandidateType::MARGIN_FIX:
      return "#5b8def";
    case CandidateType::ARTICLE_HEADER:
    case CandidateType::INDENT_FIX:
      return "#5fb56f";
    case CandidateType::REMOVE_EXTRA_BREAK:
    case CandidateType::REMOVE_EMPTY_PARAGRAPH:
    case CandidateType::NORMALIZE_SPACE:
      return "#e0a850";
  }
  return "";
}

bool _is_protected_locked(const core::FormattingCandidate& c) { return c.is_locked(); }

std::string _build_protection_tooltip(const core::FormattingCandidate& c) {
  std::string labels;
  for (const std::string& key : c.protection_reasons()) {
    if (!labels.empty()) labels += "／";
    const auto label = analyzers::protection_label(key);
    labels += label ? std::string(*label) : key;
  }
  if (labels.empty()) labels = "レイアウト保護";
  return "この段落には連続空白がありますが、" + labels +
         "の可能性があるため、\n初期状態では整形対象から除外されています。\n\nクリックして「整形対象に戻す」を選ぶと、対象に含めることができます。";
}

MarkerLook marker_look(const core::FormattingCandidate& c) {
  const std::string label = _marker_label(c.candidate_type);
  if (_is_protected_locked(c)) return {label + "（保護中）", std::string(core::DISABLED_COLOR), false};
  if (c.enabled) {
    const std::string soft = marker_color_soft(c.candidate_type);
    return {label, soft.empty() ? c.color : soft, true};
  }
  return {label, std::string(core::DISABLED_COLOR), false};
}

std::vector<const core::FormattingCandidate*> marker_order(const std::vector<const core::FormattingCandidate*>& cands) {
  std::vector<CandidateType> kinds;
  for (const auto* c : cands) {
    if (std::find(kinds.begin(), kinds.end(), c->candidate_type) == kinds.end()) kinds.push_back(c->candidate_type);
  }
  std::vector<const core::FormattingCandidate*> out;
  for (CandidateType t : kinds) {
    for (const auto* c : cands) {
      if (c->candidate_type == t) out.push_back(c);
    }
  }
  return out;
}

std::string left_tint(const std::vector<const core::FormattingCandidate*>& cands) {
  const bool all_locked =
      std::all_of(cands.begin(), cands.end(), [](const auto* c) { return _is_protected_locked(*c); });
  return all_locked ? PROTECTED_BG : HIGHLIGHT_BG;
}

std::string right_tint(const core::ParagraphStyle& paragraph) {
  if (paragraph.modification_types.empty()) return "";
  for (CandidateType t : paragraph.modification_types) {
    if (core::is_pdf_fix(t)) return RIGHT_HIGHLIGHT_BG_PDF;
  }
  return RIGHT_HIGHLIGHT_BG;
}

}  // namespace pactline::ui
