/*
 * Maps the reason keys that say why a candidate's layout is protected to a short Japanese label
 * and to a longer explanation. Both lookups scan a small constexpr table and can run at compile
 * time. The results view string literals, so a caller may keep them for as long as the program
 * runs.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

// The texts of the layout-protection reasons that protected candidates carry.
namespace pactline::core {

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

namespace detail {
// N is deduced from the table, so a new entry needs only a new size in the table's own type.
template <std::size_t N>
constexpr std::optional<std::string_view> lookup(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                                                 std::string_view key) {
  for (const auto& [k, v] : table) {
    if (k == key) return v;
  }
  return std::nullopt;
}
}  // namespace detail

// The label of a reason key; absent for an unknown key.
constexpr std::optional<std::string_view> protection_label(std::string_view key) {
  return detail::lookup(PROTECTION_REASON_LABEL, key);
}
constexpr std::optional<std::string_view> protection_description(std::string_view key) {
  return detail::lookup(PROTECTION_REASON_DESCRIPTION, key);
}

}  // namespace pactline::core
