#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/candidate.h"
#include "app/core/display_model.h"

// What the preview shows of a candidate: marker text, colour, state, tints and tooltip.
namespace pactline::ui {

inline constexpr const char* HIGHLIGHT_BG = "#fff7d6";
inline constexpr const char* PROTECTED_BG = "#f1f1f3";
inline constexpr const char* RIGHT_HIGHLIGHT_BG = "#e8f7ec";
inline constexpr const char* RIGHT_HIGHLIGHT_BG_PDF = "#fef3c7";
inline constexpr int MARKER_FONT_SIZE = 8;

std::string _marker_label(core::CandidateType type);
// MARKER_COLORS_SOFT of the kind.
std::string marker_color_soft(core::CandidateType type);
bool _is_protected_locked(const core::FormattingCandidate& c);
std::string _build_protection_tooltip(const core::FormattingCandidate& c);

struct MarkerLook {
  std::string text;
  std::string color;
  bool underline = false;
};
// Locked first, then enabled, then disabled. `ordinal` > 0 numbers the markers of one kind
// that stand several times after one paragraph (「●サイズ①」「●サイズ②」).
MarkerLook marker_look(const core::FormattingCandidate& c, int ordinal = 0);
// The hover text of a marker: what it changes, from → to, its reason and state.
std::string marker_tooltip(const core::FormattingCandidate& c);
// The paragraph's candidates grouped by kind in order of first occurrence.
std::vector<const core::FormattingCandidate*> marker_order(const std::vector<const core::FormattingCandidate*>& cands);
// For each candidate of marker_order: its number among the markers of its kind, 0 when it is the only one.
std::vector<int> marker_ordinals(const std::vector<const core::FormattingCandidate*>& ordered);
// Left pane: grey when every candidate is locked, yellow otherwise.
std::string left_tint(const std::vector<const core::FormattingCandidate*>& cands);
// Right pane: "" for an unchanged paragraph.
std::string right_tint(const core::ParagraphStyle& paragraph);

}  // namespace pactline::ui
