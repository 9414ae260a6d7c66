/*
 * Turns a formatting proposal into the short Japanese text a reader sees. change_summary branches
 * on the candidate's type, reads the matching data and builds an old → new phrase or a fixed one,
 * with number_text, spacing_text and font_or_unset formatting the parts. proposal_state and
 * state_label reduce a proposal to one of three words. article_labels works on the whole paragraph
 * list instead, giving one label per paragraph. Nothing here keeps state between calls.
 */
#include "app/core/proposal_text.h"

#include <cmath>
#include <cstdio>

#include "app/core/document_structure.h"
#include "app/utils/utf8.h"

namespace pactline::core {
namespace {

constexpr std::size_t EXCERPT_CHARS = 40;
// A fixed line height is stored in EMU; a multiple of single spacing is never this large.
constexpr double FIXED_HEIGHT_FLOOR = 1000;
constexpr double EMU_PER_POINT = 12700;

// 10.5 -> "10.5", 14 -> "14", 1.15 -> "1.15"; `min_decimals` keeps 1.0 as "1.0".
std::string number_text(double value, int min_decimals = 0) {
  char buf[32];
  // Rounds to two decimals first, so the trimming below has at most two digits to remove: 10.5
  // becomes "10.50", then "10.5".
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string s = buf;
  const std::size_t dot = s.find('.');
  std::size_t keep = s.size();
  while (keep > dot + 1 + static_cast<std::size_t>(min_decimals) && s[keep - 1] == '0') --keep;
  // With 14, "14.00" is cut back to "14." and the point goes too. With min_decimals 1 the loop
  // stops at "1.0", so this step is not reached.
  if (keep == dot + 1) --keep;  // no decimals left: drop the point
  return s.substr(0, keep);
}

std::string spacing_text(double value) {
  // The magnitude alone tells the two units apart: 228600 gives "固定18pt", while 1.15 stays a
  // multiple.
  if (value >= FIXED_HEIGHT_FLOOR) return "固定" + number_text(value / EMU_PER_POINT) + "pt";
  return number_text(value, 1);
}

std::string font_or_unset(std::string_view font) { return font.empty() ? "（指定なし）" : std::string(font); }

}  // namespace

std::string excerpt_of(std::string_view text, std::size_t max_chars) {
  if (!text::longer_than(text, max_chars)) return std::string(text);
  return text::slice(text, 0, max_chars) + "…";
}

std::string change_summary(const FormattingCandidate& c) {
  switch (c.candidate_type) {
    case CandidateType::FONT_UNIFY: {
      // Each script that changes, as the reason names them: 「ＭＳ ゴシック → ＭＳ 明朝」 when one
      // face changes in both, else 「和文 … → …」「欧文 … → …」.
      const auto* d = c.data_as<FontUnifyData>();
      if (!d) return "";
      const std::string_view latin_to = d->target_font().view();
      const std::string_view east_to = d->target_east_asia_font().view();
      const std::string_view latin_from = d->src_font().view();
      const std::string_view east_from = d->src_east_asia_font().view();
      // The short form needs the old faces to match as well; if only the targets agree, each
      // script is listed with its own old face.
      if (!latin_to.empty() && !east_to.empty() && latin_to == east_to && latin_from == east_from) {
        return font_or_unset(latin_from) + " → " + font_or_unset(latin_to);
      }
      // An empty target means that script does not change and is left out; with both empty the
      // summary is empty.
      std::string out;
      if (!east_to.empty()) out += "和文 " + font_or_unset(east_from) + " → " + font_or_unset(east_to);
      if (!latin_to.empty()) {
        if (!out.empty()) out += "、";
        out += "欧文 " + font_or_unset(latin_from) + " → " + font_or_unset(latin_to);
      }
      return out;
    }
    case CandidateType::FONT_SIZE_UNIFY: {
      const auto* d = c.data_as<FontSizeData>();
      // Missing data and a size of zero or less both read as unspecified.
      const std::string from = d && d->src_pt > 0 ? number_text(d->src_pt) + "pt" : "（指定なし）";
      return from + " → " + number_text(c.target_pt()) + "pt";
    }
    case CandidateType::LINE_SPACING: {
      const auto* d = c.data_as<LineSpacingData>();
      const std::string from = d && d->src > 0 ? spacing_text(d->src) : "（指定なし）";
      return "行間 " + from + " → " + spacing_text(c.target_line_spacing());
    }
    case CandidateType::INDENT_FIX: {
      const auto* d = c.data_as<IndentData>();
      // Missing data counts as an indent of 0, so the text starts from "0pt".
      const double from = d ? static_cast<double>(d->src_emu) / EMU_PER_POINT : 0;
      return "左インデント " + number_text(from) + "pt → " +
             number_text(static_cast<double>(c.target_indent_emu()) / EMU_PER_POINT) + "pt";
    }
    case CandidateType::ARTICLE_HEADER:
      return "見出しを太字に";
    case CandidateType::REMOVE_EXTRA_BREAK: {
      const SharedText* merged = c.merged_text();
      return "次の段落と結合：" + excerpt_of(merged ? merged->view() : c.after_text.view(), EXCERPT_CHARS);
    }
    case CandidateType::REMOVE_EMPTY_PARAGRAPH:
      return "空段落を削除";
    case CandidateType::NORMALIZE_SPACE: {
      const SharedText* normalized = c.normalized_text();
      const std::string_view after = normalized ? normalized->view() : c.after_text.view();
      const std::size_t before_chars = text::length(c.before_text.view());
      const std::size_t after_chars = text::length(after);
      // Lengths are unsigned, so a longer result must give 0 here rather than wrap around. They
      // count characters, so one ideographic space is 1, not its three UTF-8 bytes.
      const std::size_t removed = before_chars > after_chars ? before_chars - after_chars : 0;
      return "空白 " + std::to_string(removed) + " 字を削除：" + excerpt_of(after, EXCERPT_CHARS);
    }
    case CandidateType::MARGIN_FIX:
      return std::string(c.reason.view());
  }
  return {};
}

ProposalState proposal_state(const FormattingCandidate& c) {
  // The lock is tested first, so a locked proposal shows as locked even when enabled.
  if (c.is_locked()) return ProposalState::locked;
  return c.enabled ? ProposalState::included : ProposalState::excluded;
}

std::string_view state_label(ProposalState state) {
  switch (state) {
    case ProposalState::included:
      return "対象";
    case ProposalState::excluded:
      return "除外";
    case ProposalState::locked:
      return "保護";
  }
  return {};
}

std::vector<std::string> article_labels(const std::vector<ParagraphStyle>& paragraphs) {
  const auto text_of = [&](std::size_t i) { return std::string_view(paragraphs[i].text); };
  const DocumentStructure structure(paragraphs.size(), text_of);
  std::vector<std::string> out;
  out.reserve(paragraphs.size());
  std::optional<std::size_t> last;  // the heading whose label the entries share
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const auto heading = structure.article_of(i);
    if (!heading) {
      out.emplace_back();
    } else if (heading == last) {
      // Copies the label of the paragraph just before, which relies on paragraphs under one
      // heading being adjacent. Headings none, 1, 1, 4 give an empty entry, a built label, its
      // copy, then a new label.
      out.push_back(out.back());
    } else {
      out.push_back(article_label(structure, i, text_of));
      last = heading;
    }
  }
  return out;
}

}  // namespace pactline::core
