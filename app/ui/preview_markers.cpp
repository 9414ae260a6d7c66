/*
 * Turns formatting candidates into what the preview shows for them: marker text, colour, tooltip
 * and the tint behind a paragraph. A paragraph's candidates go through marker_order first,
 * marker_ordinals numbers that grouped list, and each number is then handed to marker_look. The
 * functions keep no state between calls, and the lists carry the caller's own pointers, so the
 * candidates must outlive them.
 */
#include "app/ui/preview_markers.h"

#include <algorithm>

#include "app/core/protection_labels.h"
#include "app/core/proposal_text.h"

namespace pactline::ui {

using core::CandidateType;

std::string _marker_label(CandidateType type) { return std::string(core::kind_of(type).marker_label); }

std::string marker_color_soft(CandidateType type) { return std::string(core::kind_of(type).marker_color); }

bool _is_protected_locked(const core::FormattingCandidate& c) { return c.is_locked(); }

std::string _build_protection_tooltip(const core::FormattingCandidate& c) {
  std::string labels;
  for (const std::string& key : c.protection_reasons()) {
    if (!labels.empty()) labels += "／";
    const auto label = core::protection_label(key);
    // A key without a known label is shown as it stands, so no reason drops out of the text.
    labels += label ? std::string(*label) : key;
  }
  if (labels.empty()) labels = "レイアウト保護";
  return "この段落には連続空白がありますが、" + labels +
         "の可能性があるため、\n初期状態では整形対象から除外されています。\n\nクリックして「整形対象に戻す」を選ぶと、対象に含めることができます。";
}

namespace {

constexpr const char* CIRCLED[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩",
                                   "⑪", "⑫", "⑬", "⑭", "⑮", "⑯", "⑰", "⑱", "⑲", "⑳"};

// 0 or less gives no suffix, 3 gives "③", and 21, past the end of the table, gives "(21)".
std::string ordinal_text(int ordinal) {
  if (ordinal <= 0) return "";
  if (ordinal <= 20) return CIRCLED[ordinal - 1];
  return "(" + std::to_string(ordinal) + ")";
}

}  // namespace

std::string marker_tooltip(const core::FormattingCandidate& c) {
  std::string out = std::string(c.label()) + "：" + core::change_summary(c);
  if (c.run_index >= 0 && !c.before_text.empty()) out += "\n箇所：「" + core::excerpt_of(c.before_text.view(), 20) + "」";
  if (!c.reason.empty()) out += "\n理由：" + std::string(c.reason.view());
  out += "\n状態：" + std::string(core::state_label(core::proposal_state(c))) + "（クリックまたは Enter で切替）";
  // The explanation of the lock goes on top; the usual lines follow after a blank one.
  if (_is_protected_locked(c)) out = _build_protection_tooltip(c) + "\n\n" + out;
  return out;
}

// Only neighbours of one kind are counted together, so the input must already be grouped: kinds A,
// A, B give 1, 2, 0, but A, B, A would give 0, 0, 0.
std::vector<int> marker_ordinals(const std::vector<const core::FormattingCandidate*>& ordered) {
  std::vector<int> out(ordered.size(), 0);
  std::size_t i = 0;
  while (i < ordered.size()) {
    std::size_t j = i;
    while (j < ordered.size() && ordered[j]->candidate_type == ordered[i]->candidate_type) ++j;
    if (j - i > 1) {
      for (std::size_t k = i; k < j; ++k) out[k] = static_cast<int>(k - i + 1);
    }
    i = j;
  }
  return out;
}

MarkerLook marker_look(const core::FormattingCandidate& c, int ordinal) {
  const std::string label = _marker_label(c.candidate_type) + ordinal_text(ordinal);
  // Tested before enabled, so a locked candidate stays without underline even when its enabled
  // flag is set.
  if (_is_protected_locked(c)) return {label + "（保護中）", std::string(core::DISABLED_COLOR), false};
  if (c.enabled) {
    const std::string soft = marker_color_soft(c.candidate_type);
    return {label, soft.empty() ? std::string(c.color()) : soft, true};
  }
  return {label, std::string(core::DISABLED_COLOR), false};
}

// Kinds A, B, A come out as A, A, B; within a kind the given order is kept.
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

// An empty list counts as all locked and gets PROTECTED_BG.
std::string left_tint(const std::vector<const core::FormattingCandidate*>& cands) {
  const bool all_locked =
      std::all_of(cands.begin(), cands.end(), [](const auto* c) { return _is_protected_locked(*c); });
  return all_locked ? PROTECTED_BG : HIGHLIGHT_BG;
}

std::string right_tint(const core::ParagraphStyle& paragraph) {
  if (paragraph.modification_types.empty()) return "";
  // One PDF fix decides the tint for the whole paragraph, wherever it stands in the list.
  for (CandidateType t : paragraph.modification_types) {
    if (core::is_pdf_fix(t)) return RIGHT_HIGHLIGHT_BG_PDF;
  }
  return RIGHT_HIGHLIGHT_BG;
}

}  // namespace pactline::ui
