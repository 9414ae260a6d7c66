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

// The colour groups of the kinds: typography and page settings, structure, clean-up.
enum class KindGroup { unset, typography, structure, cleanup };

// What a kind's candidate is about: one run, one paragraph, or the whole document.
enum class KindScope { unset, run, paragraph, document };

// How an applied candidate shows in the formatted copy's paragraph it leaves.
enum class CopyMark {
  unset,
  changed,                  // the paragraph changed
  changed_when_target_set,  // changed when the candidate names a face; without one it changes nothing
  changed_when_joined,      // the front changed when the join took the next paragraph
  none,                     // no paragraph of the copy to mark (removed, or the whole document)
};

struct CandidateKind {
  CandidateType type;
  std::string_view value;       // text value; also the formatter key
  std::string_view rule_key;    // the settings' rule that switches the analyzer on or off
  std::string_view rule_label;  // that rule's label in the settings
  std::size_t rule_position;    // where the settings list that rule, from 0
  std::string_view label;       // the candidate's own label
  KindGroup group;
  std::string_view color;         // display colour of the record: its group's
  std::string_view marker_color;  // the preview's softer marker and legend colour: its group's
  std::string_view marker_label;
  std::string_view legend_name;  // its name in the preview's legend; "" for a document-level kind
  KindScope scope;
  CopyMark copy_mark;
  bool destructive;  // removes a paragraph, shifting later indices
  bool pdf_fix;      // repairs an artefact of text taken over from a PDF
  bool has_formatter;
};

// The settings list the space rule before the two clean-up rules that remove paragraphs.
inline constexpr auto CANDIDATE_KINDS = std::to_array<CandidateKind>({
    {.type = CandidateType::FONT_UNIFY,
     .value = "font_unify",
     .rule_key = "font_unify",
     .rule_label = "フォント統一",
     .rule_position = 0,
     .label = "フォント統一",
     .group = KindGroup::typography,
     .color = "#1f6feb",
     .marker_color = "#5b8def",
     .marker_label = "●フォント",
     .legend_name = "フォント",
     .scope = KindScope::run,
     .copy_mark = CopyMark::changed_when_target_set,
     .destructive = false,
     .pdf_fix = false,
     .has_formatter = true},
    {.type = CandidateType::FONT_SIZE_UNIFY,
     .value = "font_size_unify",
     .rule_key = "font_size_unify",
     .rule_label = "フォントサイズ統一",
     .rule_position = 1,
     .label = "文字サイズ統一",
     .group = KindGroup::typography,
     .color = "#1f6feb",
     .marker_color = "#5b8def",
     .marker_label = "●サイズ",
     .legend_name = "サイズ",
     .scope = KindScope::run,
     .copy_mark = CopyMark::changed,
     .destructive = false,
     .pdf_fix = false,
     .has_formatter = true},
    {.type = CandidateType::LINE_SPACING,
     .value = "line_spacing",
     .rule_key = "line_spacing",
     .rule_label = "行間統一",
     .rule_position = 2,
     .label = "行間統一",
     .group = KindGroup::typography,
     .color = "#1f6feb",
     .marker_color = "#5b8def",
     .marker_label = "●行間",
     .legend_name = "行間",
     .scope = KindScope::paragraph,
     .copy_mark = CopyMark::changed,
     .destructive = false,
     .pdf_fix = false,
     .has_formatter = true},
    {.type = CandidateType::MARGIN_FIX,
     .value = "margin_fix",
     .rule_key = "margin_fix",
     .rule_label = "余白調整",
     .rule_position = 3,
     .label = "余白調整",
     .group = KindGroup::typography,
     .color = "#1f6feb",
     .marker_color = "#5b8def",
     .marker_label = "●余白",
     .legend_name = "",
     .scope = KindScope::document,
     .copy_mark = CopyMark::none,
     .destructive = false,
     .pdf_fix = false,
     .has_formatter = true},
    {.type = CandidateType::ARTICLE_HEADER,
     .value = "article_header",
     .rule_key = "article_header",
     .rule_label = "条見出し整形",
     .rule_position = 4,
     .label = "条見出し整形",
     .group = KindGroup::structure,
     .color = "#2ca02c",
     .marker_color = "#5fb56f",
     .marker_label = "●条見出し",
     .legend_name = "条見出し",
     .scope = KindScope::paragraph,
     .copy_mark = CopyMark::changed,
     .destructive = false,
     .pdf_fix = false,
     .has_formatter = true},
    {.type = CandidateType::INDENT_FIX,
     .value = "indent_fix",
     .rule_key = "indent_fix",
     .rule_label = "インデント整理",
     .rule_position = 5,
     .label = "インデント整理",
     .group = KindGroup::structure,
     .color = "#2ca02c",
     .marker_color = "#5fb56f",
     .marker_label = "●インデント",
     .legend_name = "インデント",
     .scope = KindScope::paragraph,
     .copy_mark = CopyMark::changed,
     .destructive = false,
     .pdf_fix = false,
     .has_formatter = true},
    {.type = CandidateType::REMOVE_EXTRA_BREAK,
     .value = "remove_extra_break",
     .rule_key = "remove_extra_break",
     .rule_label = "不要改行整理",
     .rule_position = 7,
     .label = "不要改行整理",
     .group = KindGroup::cleanup,
     .color = "#d9941a",
     .marker_color = "#e0a850",
     .marker_label = "●改行整理",
     .legend_name = "改行",
     .scope = KindScope::paragraph,
     .copy_mark = CopyMark::changed_when_joined,
     .destructive = true,
     .pdf_fix = true,
     .has_formatter = true},
    {.type = CandidateType::REMOVE_EMPTY_PARAGRAPH,
     .value = "remove_empty_paragraph",
     .rule_key = "remove_empty_paragraph",
     .rule_label = "空段落整理",
     .rule_position = 8,
     .label = "空段落整理",
     .group = KindGroup::cleanup,
     .color = "#d9941a",
     .marker_color = "#e0a850",
     .marker_label = "●空段落",
     .legend_name = "空段落",
     .scope = KindScope::paragraph,
     .copy_mark = CopyMark::none,
     .destructive = true,
     .pdf_fix = true,
     .has_formatter = true},
    {.type = CandidateType::NORMALIZE_SPACE,
     .value = "normalize_space",
     .rule_key = "remove_extra_space",
     .rule_label = "空白整理（連続空白）",
     .rule_position = 6,
     .label = "空白整理",
     .group = KindGroup::cleanup,
     .color = "#d9941a",
     .marker_color = "#e0a850",
     .marker_label = "●空白",
     .legend_name = "空白",
     .scope = KindScope::paragraph,
     .copy_mark = CopyMark::changed,
     .destructive = false,
     .pdf_fix = true,
     .has_formatter = true},
});

inline constexpr std::size_t CANDIDATE_KIND_COUNT = CANDIDATE_KINDS.size();

// Whether `t` is a member of the enumeration. A member added without a case here fails to
// compile (-Werror=switch); one added without its row then fails the assertion below.
constexpr bool is_enumerated(CandidateType t) {
  switch (t) {
    case CandidateType::FONT_UNIFY:
    case CandidateType::FONT_SIZE_UNIFY:
    case CandidateType::LINE_SPACING:
    case CandidateType::MARGIN_FIX:
    case CandidateType::ARTICLE_HEADER:
    case CandidateType::INDENT_FIX:
    case CandidateType::REMOVE_EXTRA_BREAK:
    case CandidateType::REMOVE_EMPTY_PARAGRAPH:
    case CandidateType::NORMALIZE_SPACE:
      return true;
  }
  return false;
}
static_assert(!is_enumerated(static_cast<CandidateType>(CANDIDATE_KIND_COUNT)), "one row per kind");

// Two swapped rows would pass the count check and yet give each kind the other's facts, so each
// row's type is compared with its position.
constexpr bool kinds_in_declared_order() {
  for (std::size_t i = 0; i < CANDIDATE_KIND_COUNT; ++i) {
    if (static_cast<std::size_t>(CANDIDATE_KINDS[i].type) != i) return false;
  }
  return true;
}
static_assert(kinds_in_declared_order(), "row i describes kind i");

// The colours of each group, in the order the groups are declared.
struct KindGroupColors {
  KindGroup group;
  std::string_view color;
  std::string_view marker_color;
};
inline constexpr std::array<KindGroupColors, 3> KIND_GROUPS = {{
    {KindGroup::typography, "#1f6feb", "#5b8def"},
    {KindGroup::structure, "#2ca02c", "#5fb56f"},
    {KindGroup::cleanup, "#d9941a", "#e0a850"},
}};

// A row written without one of its facts fails here: every text filled, every choice made,
// the rule positions one each, and the colours those of the kind's group.
constexpr bool kinds_complete() {
  bool position_taken[CANDIDATE_KINDS.size()] = {};
  for (const CandidateKind& k : CANDIDATE_KINDS) {
    if (k.value.empty() || k.rule_key.empty() || k.rule_label.empty() || k.label.empty() || k.marker_label.empty()) {
      return false;
    }
    if (k.group == KindGroup::unset || k.scope == KindScope::unset || k.copy_mark == CopyMark::unset) return false;
    // The legend names what the pages mark: every kind but those of the whole document.
    if (k.legend_name.empty() != (k.scope == KindScope::document)) return false;
    if (k.scope == KindScope::document && k.copy_mark != CopyMark::none) return false;
    if (k.rule_position >= CANDIDATE_KINDS.size() || position_taken[k.rule_position]) return false;
    position_taken[k.rule_position] = true;
    bool group_found = false;
    for (const KindGroupColors& g : KIND_GROUPS) {
      if (g.group != k.group) continue;
      group_found = true;
      if (g.color != k.color || g.marker_color != k.marker_color) return false;
    }
    if (!group_found) return false;
  }
  return true;
}
static_assert(kinds_complete(), "every kind row carries all of its facts");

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
constexpr bool is_per_run(CandidateType t) { return kind_of(t).scope == KindScope::run; }
constexpr std::optional<CandidateType> candidate_type_from_value(std::string_view value) {
  for (const CandidateKind& k : CANDIDATE_KINDS) {
    if (k.value == value) return k.type;
  }
  return std::nullopt;
}
constexpr std::optional<CandidateType> candidate_type_from_rule(std::string_view rule_key) {
  for (const CandidateKind& k : CANDIDATE_KINDS) {
    if (k.rule_key == rule_key) return k.type;
  }
  return std::nullopt;
}

}  // namespace pactline::core
