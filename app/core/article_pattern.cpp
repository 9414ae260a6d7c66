#include "app/core/article_pattern.h"

#include "app/utils/text.h"

namespace pactline::core {

const text::Regex& article_regex() {
  static const text::Regex re(ARTICLE_PATTERN);
  return re;
}

bool is_article_heading(std::string_view text) { return article_regex().search(text); }

}  // namespace pactline::core
