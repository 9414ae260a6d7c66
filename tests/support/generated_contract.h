#pragma once

#include <string>

namespace pactline::testing {

// The body of a long Japanese contract: `articles` articles of about ten
// paragraphs each, with the usual defects (mixed fonts and sizes, odd spacing
// and indents, lines broken mid-sentence, runs of blanks, surplus empty
// paragraphs) and a signature block at the end.
std::string generated_contract_body(int articles);
// The same as a .docx package.
std::string generated_contract(int articles);

}  // namespace pactline::testing
