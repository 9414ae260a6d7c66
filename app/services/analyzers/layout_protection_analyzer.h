#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> PROTECTION_REASON_LABEL = {{
    {"tab", "タブ保護"},
    {"hanging", "ぶら下げ保護"},
    {"signature", "署名欄保護"},
    {"alignment", "位置合わせ保護"},
}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> PROTECTION_REASON_DESCRIPTION = {{
    {"tab", "タブ文字を含むため位置合わせの可能性。初期状態では除外しています"},
    {"hanging", "ぶら下げインデントの段落のため、初期状態では除外しています"},
    {"signature", "署名欄・会社名欄の可能性があるため、初期状態では除外しています"},
    {"alignment", "位置合わせレイアウトの可能性があるため、初期状態では除外しています"},
}};
// The label of a reason key; absent for an unknown key.
std::optional<std::string_view> protection_label(std::string_view key);
std::optional<std::string_view> protection_description(std::string_view key);

inline constexpr std::array<std::string_view, 12> SIGNATURE_STRONG = {
    "住所：", "住所　", "商号：", "商号　", "代表者：", "代表者　", "氏名：", "氏名　", "代表取締役", "署名", "捺印", "印鑑",
};
inline constexpr std::array<std::string_view, 8> SIGNATURE_LIGHT = {
    "住所", "商号", "代表者", "氏名", "印", "甲", "乙", "丙",
};
inline constexpr std::string_view NORMAL_BODY_RE =
    "(甲は|甲が|甲の|甲及び|甲又は|乙は|乙が|乙の|乙及び|乙又は|甲乙|本契約|本条|前項|次の)";
inline constexpr std::string_view RE_COMPANY = "(株式会社|有限会社|合同会社|（株）|\\(株\\))";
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
