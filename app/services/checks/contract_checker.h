#pragma once

#include <string>
#include <vector>

#include "app/core/finding.h"

namespace pactline::docx {
class WordDocument;
}

namespace pactline::checks {

// What a lawyer checks by hand: article numbering, citations, typed 項/号 numbers, mixed
// notation and definitions. Reads the paragraph texts only and changes nothing. Findings come
// group by group in that order, each group in document order.
std::vector<core::Finding> check_contract(const std::vector<std::string>& paragraph_texts);
std::vector<core::Finding> check_contract(const docx::WordDocument& document);

}  // namespace pactline::checks
