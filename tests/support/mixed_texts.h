#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pactline::testing {

// Texts strung together from `pieces` in a fixed pseudo-random order, so that a path that
// reads text sixteen bytes at a time meets every piece at every place of its blocks. One
// text in three is made of the first `common` pieces only (what the fast path takes whole).
class MixedTexts {
 public:
  MixedTexts(std::span<const std::string_view> pieces, std::size_t common, std::size_t max_length,
             std::uint32_t seed)
      : pieces_(pieces), common_(common), max_length_(max_length), state_(seed) {}

  std::string next() {
    std::string text;
    const std::size_t length = draw() % max_length_;
    const std::size_t palette = draw() % 3 == 0 ? common_ : pieces_.size();
    for (std::size_t i = 0; i < length; ++i) text += pieces_[draw() % palette];
    return text;
  }

 private:
  std::uint32_t draw() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) & 0xFFFF;
  }

  std::span<const std::string_view> pieces_;
  std::size_t common_;
  std::size_t max_length_;
  std::uint32_t state_;
};

}  // namespace pactline::testing
