#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/line_structure.h"

namespace pactline::core {

// The structural reading of every body paragraph of a document, made once per analysis:
// each paragraph as read_line reads it, and what only the paragraphs around it tell (the
// title, the lines of a signature block, the article a paragraph belongs to).
class DocumentStructure {
 public:
  // `text_of(i)` gives the text of paragraph i of `count`; it is asked once per paragraph.
  DocumentStructure(std::size_t count, const std::function<std::string_view(std::size_t)>& text_of);
  explicit DocumentStructure(const std::vector<std::string>& texts);

  std::size_t size() const { return lines_.size(); }
  const LineStructure& operator[](std::size_t index) const { return lines_[index]; }
  LineKind kind(std::size_t index) const { return lines_[index].kind; }
  // The heading paragraph of the article `index` lies in, or nothing before the first one.
  // A division or 附則 line ends an article.
  std::optional<std::size_t> article_of(std::size_t index) const;
  // The caption paragraph that stands right before an article heading (statute style), if any.
  std::optional<std::size_t> caption_of(std::size_t heading) const;

  // Whether a line is structure that stands alone: a heading, division, caption, title,
  // date, signature line, 記 or 以上 — what a sentence broken by a line end never is.
  static bool stands_alone(const LineStructure& line);

 private:
  std::vector<LineStructure> lines_;
  std::vector<int> article_at_;  // per paragraph: the heading paragraph, -1 for none
};

// Whether a trimmed line reads as a line of a signature block on its own: 「甲　住所　…」,
// 「名称　株式会社甲」, 「代表取締役　甲野　一郎　　印」, 「（甲）」.
bool looks_signature_line(std::string_view text);

// 「第3条（目的）」 for the article paragraph `index` lies in, from its heading (and the caption
// line before it in statute style); empty before the first article.
std::string article_label(const DocumentStructure& structure, std::size_t index,
                          const std::function<std::string_view(std::size_t)>& text_of);

}  // namespace pactline::core
