#pragma once

#include <string>
#include <string_view>

namespace pactline::docx {

class Package;

// The main part named by the package relationships, "word/document.xml" otherwise.
std::string find_main_part(const Package& package);
// The part that the main part's relationships name with a type ending in `suffix`, or "" when
// none of them names a part of the package.
std::string find_related_part(const Package& package, const std::string& main_part, std::string_view suffix);
// The part that the main part's relationships name as its styles, next to the main part otherwise.
std::string find_styles_part(const Package& package, const std::string& main_part);

}  // namespace pactline::docx
