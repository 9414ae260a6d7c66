#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The record of one proposed change, and the tables of candidate kinds.
namespace pactline::core {

// Declared order = the order every summary lists the kinds in.
enum class CandidateType {
  FONT_UNIFY,
  FONT_SIZE_UNIFY,
  LINE_SPACING,
  MARGIN_FIX,
  ARTICLE_HEADER,
  INDENT_FIX,
  REMOVE_EXTRA_BREAK,
  REMOVE_EMPTY_PARAGRAPH,
  NORMALIZE_SPACE,
};

inline constexpr std::array<CandidateType, 9> ALL_CANDIDATE_TYPES = {
    CandidateType::FONT_UNIFY,         CandidateType::FONT_SIZE_UNIFY,
    CandidateType::LINE_SPACING,       CandidateType::MARGIN_FIX,
    CandidateType::ARTICLE_HEADER,     CandidateType::INDENT_FIX,
    CandidateType::REMOVE_EXTRA_BREAK, CandidateType::REMOVE_EMPTY_PARAGRAPH,
    CandidateType::NORMALIZE_SPACE,
};

// Indexed by the enum's value.
inline constexpr std::array<std::string_view, 9> CANDIDATE_TYPE_VALUES = {
    "font_unify",     "font_size_unify",    "line_spacing",           "margin_fix",      "article_header",
    "indent_fix",     "remove_extra_break", "remove_empty_paragraph", "normalize_space",
};
inline constexpr std::array<std::string_view, 9> CANDIDATE_LABELS = {
    "フォント統一", "文字サイズ統一", "行間統一",   "余白調整", "条見出し整形",
    "インデント整理", "不要改行整理", "空段落整理", "空白整理",
};
inline constexpr std::array<std::string_view, 9> CANDIDATE_COLORS = {
    "#1f6feb", "#1f6feb", "#1f6feb", "#1f6feb", "#2ca02c", "#2ca02c", "#d9941a", "#d9941a", "#d9941a",
};
inline constexpr std::array<CandidateType, 2> DESTRUCTIVE_TYPES = {
    CandidateType::REMOVE_EXTRA_BREAK, CandidateType::REMOVE_EMPTY_PARAGRAPH};
inline constexpr std::array<CandidateType, 3> PDF_FIX_TYPES = {
    CandidateType::REMOVE_EXTRA_BREAK, CandidateType::REMOVE_EMPTY_PARAGRAPH,
    CandidateType::NORMALIZE_SPACE};
inline constexpr std::string_view DISABLED_COLOR = "#9aa0a6";

constexpr std::size_t index_of(CandidateType t) { return static_cast<std::size_t>(t); }
constexpr std::string_view to_value(CandidateType t) { return CANDIDATE_TYPE_VALUES[index_of(t)]; }
constexpr std::string_view label_of(CandidateType t) { return CANDIDATE_LABELS[index_of(t)]; }
std::optional<CandidateType> candidate_type_from_value(std::string_view value);
bool is_destructive(CandidateType t);
bool is_pdf_fix(CandidateType t);

// Kind-specific data: text, bool, numbers, a list of texts, a map of optional numbers.
using Extra = nlohmann::ordered_json;

struct FormattingCandidate {
  // Fills `color` and `formatter_key` from the kind.
  FormattingCandidate(std::string id, CandidateType candidate_type, int paragraph_index, int run_index,
                      std::string before_text, std::string after_text);

  std::string id;
  CandidateType candidate_type;
  int paragraph_index;  // -1: the whole document
  int run_index;        // -1: the whole paragraph
  std::string before_text;
  std::string after_text;
  bool enabled = true;
  std::string reason;
  std::string color;
  std::string formatter_key;
  double confidence = 1.0;
  Extra extra = Extra::object();

  std::string_view label() const { return label_of(candidate_type); }
  bool is_document_level() const { return paragraph_index < 0; }

  bool extra_flag(const char* key) const;
  bool is_protected() const { return extra_flag("protected"); }
  // Protected and not yet confirmed by the user.
  bool is_locked() const { return is_protected() && !extra_flag("unlocked"); }
  bool is_unlocked() const { return is_protected() && extra_flag("unlocked"); }
  // Confirms a protected record; `unlocked` stays true for the record's life.
  void unlock() { extra["unlocked"] = true; }
  // `protection_reasons`, or `protection_reason` alone when the list is missing or empty.
  std::vector<std::string> protection_reasons() const;
};

struct TypeCount {
  int total = 0;
  int enabled = 0;
};

struct CandidateSummary {
  int total = 0;
  int enabled = 0;
  int disabled = 0;
  // Kinds in the order of their first occurrence.
  std::vector<std::pair<CandidateType, TypeCount>> per_type;
};

CandidateSummary summarize(const std::vector<FormattingCandidate>& candidates);

}  // namespace pactline::core
