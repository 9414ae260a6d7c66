#pragma once

#include <string>
#include <string_view>

namespace pactline::docx {

inline constexpr const char* MSG_BAD_XML = "文書の XML が壊れています。";

// The main part's bytes as UTF-8 text. UTF-16 (marked by a byte-order mark, or recognised
// by its first character '<') is converted; a part declared in another encoding, malformed
// UTF-8 and a NUL character are refused with a DocxError.
std::string decode_main_part(std::string bytes);

// Whether two ASCII names are the same in any letter case.
bool equals_ignoring_case(std::string_view a, std::string_view b);

}  // namespace pactline::docx
