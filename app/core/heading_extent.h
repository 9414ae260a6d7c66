#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/core/line_structure.h"

// How much of a heading bold is for: one rule for the proposal, the formatter and the preview.
namespace pactline::core {

// Byte end of the part of the text that bold is for: the whole text for a paragraph that
// is only a heading (「第3条　業務遂行」「第３条（委託料）」「第3条　削除」, a caption, a
// chapter, 附則), else the article number and its bracketed title (「第1条（目的）」本契約は…)
// or the number alone (「第一条」　この法律は、…), so that the body stays as it is. Absent
// when the text is no heading.
std::optional<std::size_t> heading_bold_extent(std::string_view text);
std::optional<std::size_t> heading_bold_extent(std::string_view text, const LineStructure& line);
// The end of the closing bracket that ends a title left open by the line before (no 。
// before it): of 「絶）」 the whole text. Absent when the text closes no bracket so.
std::optional<std::size_t> continued_title_extent(std::string_view text);
// A heading whose bracketed title the line end cut: 「第576条（…代金の支払の拒」, a bracket
// opened after the number and closed nowhere on the line.
bool title_left_open(std::string_view text, const LineStructure& line);

}  // namespace pactline::core
