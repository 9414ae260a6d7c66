#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pactline::docx {
class WordDocument;
}

// Where each body paragraph stands, for the change list: its number as a reader counts
// (the paragraphs inside tables and content controls included) and the article it is in.
namespace pactline::services {

struct ParagraphPlaces {
  std::vector<std::uint32_t> number;   // by paragraph index: 1 = the first paragraph of the body
  std::vector<std::uint32_t> article;  // by paragraph index: into `articles`; 0 = before the first
  std::vector<std::string> articles = {""};

  // Both for a paragraph index; the index plus one and "" for one this does not know.
  std::uint32_t number_of(int paragraph_index) const;
  const std::string& article_of(int paragraph_index) const;
};

// The places of every body paragraph of `document`.
ParagraphPlaces paragraph_places(const docx::WordDocument& document);

}  // namespace pactline::services
