#include "app/services/change_values.h"

#include <cstdio>
#include <string_view>
#include <type_traits>

#include "app/core/text_rules.h"

namespace pactline::services {

namespace {

using core::CandidateType;

// The characters of the target excerpt; a longer text ends in "…".
constexpr std::size_t TARGET_CHARS = 40;

bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::string excerpt(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t n = 0; n < TARGET_CHARS && end < text.size(); ++n) {
    do ++end;
    while (end < text.size() && !starts_character(text[end]));
  }
  return end < text.size() ? std::string(text.substr(0, end)) + "…" : std::string(text);
}

std::string quoted(std::string_view value) {
  return value.empty() ? "（指定なし）" : "「" + std::string(value) + "」";
}

// 10.5 → "10.5", 12 → "12", to two decimals at most.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string out = buffer;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::string points(double pt) { return pt > 0 ? number(pt) + "pt" : "（指定なし）"; }

std::string emu_points(std::int64_t emu) { return number(static_cast<double>(emu) / 12700.0) + "pt"; }

// The analysis keeps a multiple of single spacing below 100 and a fixed height in EMU above.
std::string spacing(double value) {
  if (value <= 0) return "（指定なし）";
  if (value >= 100) return "固定 " + emu_points(static_cast<std::int64_t>(value));
  return number(value) + " 行";
}

// 「ＭＳ ゴシック」→「ＭＳ 明朝」 when one face changes in both scripts, else 和文「游明朝」→
// 和文「ＭＳ 明朝」 and the like, for each script that changes.
void font_values(const core::FontUnifyData& from, std::string_view latin_to, std::string_view east_to,
                 ChangeValues& out) {
  const std::string_view east_from = from.src_east_asia_font();
  const std::string_view latin_from = from.src_font();
  if (!east_to.empty() && east_to == latin_to && east_from == latin_from) {
    out.before = quoted(latin_from);
    out.after = quoted(latin_to);
    return;
  }
  const auto both = [&](std::string_view east, std::string_view latin) {
    std::string text;
    if (!east_to.empty()) text += "和文" + quoted(east);
    if (!latin_to.empty()) text += (text.empty() ? "欧文" : "、欧文") + quoted(latin);
    return text;
  };
  out.before = both(east_from, latin_from);
  out.after = both(east_to, latin_to);
}

// The two paragraphs with the break between them shown, and the one the analysis joined them
// into. The join's edit says only whether a blank goes at the seam; which blanks it drops
// (none of a text form field's result) is the document's to decide, so the text it makes is
// not read from the edit.
void join_values(const core::FormattingCandidate& c, const core::BreakData& d, ChangeValues& out) {
  out.before = std::string(std::string_view(c.before_text)) + "↵" + std::string(std::string_view(d.back_text));
  if (const core::SharedText* merged = c.merged_text()) out.after = std::string(std::string_view(*merged));
}

// 変更後 as the edits set it; 変更前 from what the analysis read, where it differs from the
// target excerpt.
void planned_values(const core::FormattingCandidate& c, const docx::EditList& plan, ChangeValues& out) {
  for (const docx::Edit& edit : plan) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, docx::SetRunFonts>) {
            if (const auto* d = c.data_as<core::FontUnifyData>()) font_values(*d, e.latin, e.east_asia, out);
          } else if constexpr (std::is_same_v<E, docx::SetRunSize>) {
            if (const auto* d = c.data_as<core::FontSizeData>()) out.before = points(d->src_pt);
            out.after = points(e.points);
          } else if constexpr (std::is_same_v<E, docx::SetLineSpacing>) {
            if (const auto* d = c.data_as<core::LineSpacingData>()) out.before = spacing(d->src);
            out.after = spacing(e.multiple);
          } else if constexpr (std::is_same_v<E, docx::SetLeftIndent>) {
            if (const auto* d = c.data_as<core::IndentData>()) out.before = "左 " + emu_points(d->src_emu);
            out.after = "左 " + emu_points(e.emu);
          } else if constexpr (std::is_same_v<E, docx::SetBold>) {
            out.before = "太字なし";
            out.after = "太字";
          } else if constexpr (std::is_same_v<E, docx::DeleteText>) {
            out.after = core::apply_deletions(c.before_text.view(), e.ranges);
          } else if constexpr (std::is_same_v<E, docx::JoinNext>) {
            if (const auto* d = c.data_as<core::BreakData>()) join_values(c, *d, out);
          } else if constexpr (std::is_same_v<E, docx::RemoveParagraph>) {
            out.after = "（削除）";
          }
        },
        edit);
  }
}

// What the candidate proposed, for one the save cannot carry out or makes no edit for.
void proposed_values(const core::FormattingCandidate& c, ChangeValues& out) {
  switch (c.candidate_type) {
    case CandidateType::FONT_UNIFY:
      if (const auto* d = c.data_as<core::FontUnifyData>()) font_values(*d, d->target_font(), d->target_east_asia_font(), out);
      break;
    case CandidateType::FONT_SIZE_UNIFY:
      if (const auto* d = c.data_as<core::FontSizeData>()) {
        out.before = points(d->src_pt);
        out.after = points(d->target_pt);
      }
      break;
    case CandidateType::LINE_SPACING:
      if (const auto* d = c.data_as<core::LineSpacingData>()) {
        out.before = spacing(d->src);
        out.after = spacing(d->target);
      }
      break;
    case CandidateType::INDENT_FIX:
      if (const auto* d = c.data_as<core::IndentData>()) {
        out.before = "左 " + emu_points(d->src_emu);
        out.after = "左 " + emu_points(d->target_emu);
      }
      break;
    case CandidateType::ARTICLE_HEADER:
      out.before = "太字なし";
      out.after = "太字";
      break;
    case CandidateType::REMOVE_EXTRA_BREAK:
      if (const auto* d = c.data_as<core::BreakData>()) join_values(c, *d, out);
      break;
    case CandidateType::NORMALIZE_SPACE:
      if (const core::SharedText* normalized = c.normalized_text()) out.after = std::string(std::string_view(*normalized));
      break;
    case CandidateType::MARGIN_FIX:
    case CandidateType::REMOVE_EMPTY_PARAGRAPH:
      break;
  }
}

}  // namespace

ChangeValues change_values(const core::FormattingCandidate& c, const docx::EditList* plan) {
  ChangeValues out;
  const std::string_view before_text = c.before_text;
  out.target = excerpt(before_text);
  out.before = std::string(before_text);
  out.after = std::string(std::string_view(c.after_text));
  // An empty plan (margins, which have no target) sets nothing to read a value from.
  if (plan && !plan->empty()) {
    planned_values(c, *plan, out);
  } else {
    proposed_values(c, out);
  }
  return out;
}

}  // namespace pactline::services
