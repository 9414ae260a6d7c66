#pragma once

#include <cstdint>
#include <vector>

namespace pactline::docx {

class WordDocument;

// The number of each body paragraph as a reader counts them in reading order (1 for the
// first), the paragraphs inside tables and content controls counted too; indexed by
// paragraph index.
std::vector<std::uint32_t> reading_numbers(const WordDocument& document);

}  // namespace pactline::docx
