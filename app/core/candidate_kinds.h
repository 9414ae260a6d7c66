/*
 * Describes the candidate kinds in one constexpr table and derives the other lists from it at
 * compile time. The enum's value doubles as the row number, which static_asserts check, so kind_of
 * can index the table directly instead of searching. The helpers in detail copy one column or
 * collect the types of matching rows, and a wrong count stops the build. Lookups by text go the
 * other way and scan the rows.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// Every fact about a candidate kind, one row per kind. Every other table of kinds is
// derived from or checked against this one.
namespace pactline::core {

// Declared order = the order every summary lists the kinds in.
enum class CandidateType {
  // The values run from 0 without gaps and serve as array indices, so give no entry an explicit
  // number.
  FONT_UNIFY,
  FONT_SIZE_UNIFY,
  LINE_SPACING,
  MARGIN_FIX,
  ARTICLE_HEADER,
  INDENT_FIX,
  REMOVE_EXTRA_BREAK,
  REMOVE_EMPTY_PARAGRAPH,
  // Must stay last, because the row count is checked against it. A kind added after it has to
  // replace it in that static_assert.
  NORMALIZE_SPACE,
};

// Rows are filled by position, so a new field or a changed order affects each row. The three flags
// at the end are all bool, and the compiler will not notice two of them swapped.
struct CandidateKind {
  CandidateType type;
  std::string_view value;       // text value; also the formatter key
  // Differs from value for NORMALIZE_SPACE alone: normalize_space there, remove_extra_space here.
  std::string_view rule_key;    // the settings' rule that switches the analyzer on or off
  std::string_view rule_label;  // that rule's label in the settings
  std::string_view label;       // the candidate's own label
  std::string_view color;       // display colour of the record
  std::string_view marker_color;  // the preview's softer marker and legend colour
  std::string_view marker_label;
  bool destructive;  // removes a paragraph, shifting later indices
  bool pdf_fix;      // repairs an artefact of text taken over from a PDF
  bool has_formatter;
};

// The size is written out, so a tenth row needs a new number. A row too few would leave a zeroed
// one at the end, with type FONT_UNIFY, which the order check below rejects.
inline constexpr std::array<CandidateKind, 9> CANDIDATE_KINDS = {{
    {CandidateType::FONT_UNIFY, "font_unify", "font_unify", "フォント統一", "フォント統一", "#1f6feb", "#5b8def",
     "●フォント", false, false, true},
    {CandidateType::FONT_SIZE_UNIFY, "font_size_unify", "font_size_unify", "フォントサイズ統一", "文字サイズ統一",
     "#1f6feb", "#5b8def", "●サイズ", false, false, true},
    {CandidateType::LINE_SPACING, "line_spacing", "line_spacing", "行間統一", "行間統一", "#1f6feb", "#5b8def",
     "●行間", false, false, true},
    {CandidateType::MARGIN_FIX, "margin_fix", "margin_fix", "余白調整", "余白調整", "#1f6feb", "#5b8def", "●余白",
     false, false, true},
    {CandidateType::ARTICLE_HEADER, "article_header", "article_header", "条見出し整形", "条見出し整形", "#2ca02c",
     "#5fb56f", "●条見出し", false, false, true},
    {CandidateType::INDENT_FIX, "indent_fix", "indent_fix", "インデント整理", "インデント整理", "#2ca02c", "#5fb56f",
     "●インデント", false, false, true},
    {CandidateType::REMOVE_EXTRA_BREAK, "remove_extra_break", "remove_extra_break", "不要改行整理", "不要改行整理",
     "#d9941a", "#e0a850", "●改行整理", true, true, true},
    {CandidateType::REMOVE_EMPTY_PARAGRAPH, "remove_empty_paragraph", "remove_empty_paragraph", "空段落整理",
     "空段落整理", "#d9941a", "#e0a850", "●空段落", true, true, true},
    {CandidateType::NORMALIZE_SPACE, "normalize_space", "remove_extra_space", "空白整理（連続空白）", "空白整理",
     "#d9941a", "#e0a850", "●空白", false, true, true},
}};

inline constexpr std::size_t CANDIDATE_KIND_COUNT = CANDIDATE_KINDS.size();
// Nine rows against a last value of 8, plus 1.
static_assert(CANDIDATE_KIND_COUNT == static_cast<std::size_t>(CandidateType::NORMALIZE_SPACE) + 1,
              "one row per kind");

// Two swapped rows would pass the count check and yet give each kind the other's facts, so each
// row's type is compared with its position.
constexpr bool kinds_in_declared_order() {
  for (std::size_t i = 0; i < CANDIDATE_KIND_COUNT; ++i) {
    if (static_cast<std::size_t>(CANDIDATE_KINDS[i].type) != i) return false;
  }
  return true;
}
static_assert(kinds_in_declared_order(), "row i describes kind i");

constexpr std::size_t index_of(CandidateType t) { return static_cast<std::size_t>(t); }
// at() checks the range: a number cast to the enum that has no row throws std::out_of_range at run
// time, or fails to compile in a constant expression.
constexpr const CandidateKind& kind_of(CandidateType t) { return CANDIDATE_KINDS.at(index_of(t)); }

inline constexpr std::string_view DISABLED_COLOR = "#9aa0a6";

namespace detail {

template <typename T, typename F>
constexpr std::array<T, CANDIDATE_KIND_COUNT> column(F field) {
  // The braces matter: before C++20 a constexpr function may not leave a local variable
  // uninitialised.
  std::array<T, CANDIDATE_KIND_COUNT> out{};
  for (std::size_t i = 0; i < CANDIDATE_KIND_COUNT; ++i) out[i] = field(CANDIDATE_KINDS[i]);
  return out;
}

// N has to equal the number of rows that pred accepts. For the destructive rows N is 2, and the
// rows at 6 and 7 fill slots 0 and 1.
template <std::size_t N, typename P>
constexpr std::array<CandidateType, N> types_where(P pred) {
  std::array<CandidateType, N> out{};
  std::size_t n = 0;
  for (const CandidateKind& k : CANDIDATE_KINDS) {
    // With more matches than N, at() throws, which is a compile error in a constant initialiser.
    if (pred(k)) out.at(n++) = k.type;
  }
  // With fewer matches the spare slots would read as FONT_UNIFY, so the throw stops the build
  // instead.
  return n == N ? out : throw "wrong count";
}

// Supplies the N of types_where; both must be given the same predicate.
template <typename P>
constexpr std::size_t count_where(P pred) {
  std::size_t n = 0;
  for (const CandidateKind& k : CANDIDATE_KINDS) n += pred(k) ? 1 : 0;
  return n;
}

// Named functions, because before C++20 a lambda may not appear in a template argument, where
// count_where needs its predicate.
constexpr bool is_destructive_row(const CandidateKind& k) { return k.destructive; }
constexpr bool is_pdf_fix_row(const CandidateKind& k) { return k.pdf_fix; }
constexpr bool any_row(const CandidateKind&) { return true; }

}  // namespace detail

inline constexpr std::array<CandidateType, CANDIDATE_KIND_COUNT> ALL_CANDIDATE_TYPES =
    detail::types_where<CANDIDATE_KIND_COUNT>(detail::any_row);
// Indexed by the enum's value.
inline constexpr auto CANDIDATE_TYPE_VALUES =
    detail::column<std::string_view>([](const CandidateKind& k) { return k.value; });
inline constexpr auto CANDIDATE_LABELS = detail::column<std::string_view>([](const CandidateKind& k) { return k.label; });
inline constexpr auto CANDIDATE_COLORS = detail::column<std::string_view>([](const CandidateKind& k) { return k.color; });
inline constexpr auto DESTRUCTIVE_TYPES =
    detail::types_where<detail::count_where(detail::is_destructive_row)>(detail::is_destructive_row);
// Holds three kinds: the two destructive ones and NORMALIZE_SPACE.
inline constexpr auto PDF_FIX_TYPES = detail::types_where<detail::count_where(detail::is_pdf_fix_row)>(detail::is_pdf_fix_row);

constexpr std::string_view to_value(CandidateType t) { return kind_of(t).value; }
constexpr std::string_view label_of(CandidateType t) { return kind_of(t).label; }
constexpr bool is_destructive(CandidateType t) { return kind_of(t).destructive; }
constexpr bool is_pdf_fix(CandidateType t) { return kind_of(t).pdf_fix; }
// Takes the kind's value, not its rule key, and compares exactly: "normalize_space" is found,
// "remove_extra_space" gives nullopt.
constexpr std::optional<CandidateType> candidate_type_from_value(std::string_view value) {
  for (const CandidateKind& k : CANDIDATE_KINDS) {
    if (k.value == value) return k.type;
  }
  return std::nullopt;
}
// Rules without a kind, such as bullet_format and signature_layout, give nullopt, so callers must
// handle that for valid settings keys too.
constexpr std::optional<CandidateType> candidate_type_from_rule(std::string_view rule_key) {
  for (const CandidateKind& k : CANDIDATE_KINDS) {
    if (k.rule_key == rule_key) return k.type;
  }
  return std::nullopt;
}

}  // namespace pactline::core
