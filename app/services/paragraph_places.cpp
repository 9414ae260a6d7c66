#include "app/services/paragraph_places.h"

#include "app/core/document_structure.h"
#include "app/docx/document.h"
#include "app/docx/reading_order.h"

namespace pactline::services {

std::uint32_t ParagraphPlaces::number_of(int paragraph_index) const {
  if (paragraph_index < 0) return 0;
  const auto i = static_cast<std::size_t>(paragraph_index);
  return i < number.size() ? number[i] : static_cast<std::uint32_t>(i + 1);
}

const std::string& ParagraphPlaces::article_of(int paragraph_index) const {
  const auto i = static_cast<std::size_t>(paragraph_index);
  if (paragraph_index < 0 || i >= article.size()) return articles.front();
  return articles.at(article[i]);
}

ParagraphPlaces paragraph_places(const docx::WordDocument& document) {
  ParagraphPlaces places;
  const std::size_t count = document.paragraph_count();
  places.article.reserve(count);
  places.number = docx::reading_numbers(document);
  if (places.number.size() != count) places.number.clear();  // not the paragraphs indices count
  // The article each paragraph stands in, as the structural reading tells it: 「第 1 条（目的）」 as
  // pasted reads 「第1条（目的）」, a caption on the line before a statute's heading is its title.
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) texts.push_back(document.paragraph(i).text());
  const core::DocumentStructure structure(texts);
  const auto text_of = [&](std::size_t i) { return std::string_view(texts[i]); };
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < count; ++i) {
    const auto heading = structure.article_of(i);
    if (heading && heading != last) {
      places.articles.push_back(core::article_label(structure, i, text_of));
      last = heading;
    }
    places.article.push_back(heading ? static_cast<std::uint32_t>(places.articles.size() - 1) : 0);
  }
  return places;
}

}  // namespace pactline::services
