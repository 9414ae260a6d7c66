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

// "第3条（秘密保持）" for a paragraph that starts an article, with the bracketed caption
// that follows the number; nothing for any other. The one place that decides it.
std::optional<std::string> article_label(std::string_view paragraph_text);

ParagraphPlaces paragraph_places(const docx::WordDocument& document);

}  // namespace pactline::services
