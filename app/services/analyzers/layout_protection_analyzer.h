#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/protection_labels.h"
#include "app/docx/document.h"
#include "app/services/analyzers/paragraph_record.h"

namespace pactline::analyzers {

// The verdict for one paragraph. Reasons in priority order: "tab", "hanging", "signature", "alignment".
struct ProtectionInfo {
  bool is_protected = false;
  std::vector<std::string> reasons;
  std::optional<std::string> primary_reason() const {
    if (reasons.empty()) return std::nullopt;
    return reasons.front();
  }
};

// The texts of the reasons live in core, next to the records that carry them.
using core::PROTECTION_REASON_DESCRIPTION;
using core::PROTECTION_REASON_LABEL;
using core::protection_description;
using core::protection_label;

inline constexpr std::array<std::string_view, 12> SIGNATURE_STRONG = {
    "住所：", "住所　", "商号：", "商号　", "代表者：", "代表者　", "氏名：", "氏名　", "代表取締役", "署名", "捺印", "印鑑",
};
inline constexpr std::array<std::string_view, 8> SIGNATURE_LIGHT = {
    "住所", "商号", "代表者", "氏名", "印", "甲", "乙", "丙",
};
inline constexpr std::string_view NORMAL_BODY_RE =
    "(甲は|甲が|甲の|甲及び|甲又は|乙は|乙が|乙の|乙及び|乙又は|甲乙|本契約|本条|前項|次の)";
inline constexpr std::string_view RE_COMPANY = "(株式会社|有限会社|合同会社|（株）|\\(株\\))";
// Every name RE_COMPANY knows holds one of these: a text with none of them is no match, told
// without trying the pattern from every position of a long paragraph.
inline constexpr std::array<std::string_view, 2> COMPANY_MARKS = {"株", "会社"};
inline constexpr std::string_view RE_GAP4_PLUS = "[ 　]{4,}";

// Which paragraphs keep their look only through blanks and tabs.
class LayoutProtectionAnalyzer {
 public:
  // One entry per body paragraph, by paragraph index.
  std::vector<ProtectionInfo> analyze(const docx::WordDocument& document) const;
  // The verdict for one paragraph.
  static ProtectionInfo protection(const ParagraphRecord& paragraph);

  static bool _has_tab(const docx::Paragraph& paragraph, std::string_view text);
  static bool _has_hanging_indent(const docx::Paragraph& paragraph);
  static bool _looks_signature(std::string_view text);
  static bool _looks_alignment(std::string_view text);
};

}  // namespace pactline::analyzers
