#include "app/services/paragraph_places.h"

#include "app/core/article_pattern.h"
#include "app/docx/document.h"
#include "app/docx/wml.h"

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

std::optional<std::string> article_label(std::string_view paragraph_text) {
  const auto heading = core::match_article_heading(paragraph_text);
  if (!heading) return std::nullopt;
  return std::string(paragraph_text.substr(heading->begin, heading->end - heading->begin));
}

ParagraphPlaces paragraph_places(const docx::WordDocument& document) {
  ParagraphPlaces places;
  const std::size_t count = document.paragraph_count();
  places.number.reserve(count);
  places.article.reserve(count);
  const docx::Wml& wml = document.wml();
  // Reading order: a body paragraph counts one, anything else (a table, a content control)
  // as many as the paragraphs inside it.
  std::uint32_t seen = 0;
  for (pugi::xml_node c = document.body_node().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (wml.is(c, "p")) {
      places.number.push_back(++seen);
      continue;
    }
    for (pugi::xml_node n = c.first_child(); n && n != c;) {
      const bool paragraph = n.type() == pugi::node_element && wml.is(n, "p");
      if (paragraph) ++seen;
      if (!paragraph && n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n != c && !n.next_sibling()) n = n.parent();
      if (n != c) n = n.next_sibling();
    }
  }
  if (places.number.size() != count) places.number.clear();  // not the paragraphs indices count
  std::uint32_t current = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (auto label = article_label(document.paragraph(i).text())) {
      places.articles.push_back(std::move(*label));
      current = static_cast<std::uint32_t>(places.articles.size() - 1);
    }
    places.article.push_back(current);
  }
  return places;
}

}  // namespace pactline::services
