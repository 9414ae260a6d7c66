#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pactline::docx {

// Longest w:basedOn chain we follow; real sheets stay far below, and a cycle
// must not hang the reader.
inline constexpr int MAX_STYLE_CHAIN = 32;

// What paragraph styles of styles.xml give a paragraph through w:basedOn: its
// numbering (w:numPr/w:numId) and its outline level (w:outlineLvl). Everything
// else of the styles stays unread.
class StyleSheet {
 public:
  StyleSheet() = default;
  // An unreadable part gives an empty sheet: no style numbers, no style outlines.
  static StyleSheet parse(std::string xml);

  // numId of the first style of the chain from `style_id` that sets one (0 switches
  // numbering off); absent when none does.
  std::optional<std::int64_t> num_id(std::string_view style_id) const;
  // w:outlineLvl of the first style of the chain that sets one.
  std::optional<std::int64_t> outline_level(std::string_view style_id) const;
  // The paragraph style that applies where a paragraph names none (or an unknown one).
  const std::string& default_paragraph_style() const { return default_id_; }
  bool has(std::string_view style_id) const { return styles_.count(std::string(style_id)) > 0; }

 private:
  struct Style {
    std::string based_on;
    std::optional<std::int64_t> num_id;
    std::optional<std::int64_t> outline_level;
  };
  template <typename Field>
  std::optional<std::int64_t> resolve(std::string_view style_id, Field field) const;

  std::unordered_map<std::string, Style> styles_;
  std::string default_id_;
};

}  // namespace pactline::docx
