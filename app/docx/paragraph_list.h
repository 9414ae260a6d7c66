#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <pugixml.hpp>

namespace pactline::docx {

// The body's paragraphs, with a gap where the last removal happened: removals
// that walk through the document in one direction (the engine goes from the end
// backwards) cost the distance walked, not the number of paragraphs behind them.
class ParagraphList {
 public:
  void push_back(pugi::xml_node p) {
    move_gap(size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(gap_start_), p);
    ++gap_start_;
  }
  std::size_t size() const { return items_.size() - gap_size_; }
  pugi::xml_node operator[](std::size_t i) const { return items_[i < gap_start_ ? i : i + gap_size_]; }
  void erase(std::size_t i) {
    move_gap(i);
    ++gap_size_;
  }

 private:
  void move_gap(std::size_t to) {
    const auto at = [this](std::size_t k) { return items_.begin() + static_cast<std::ptrdiff_t>(k); };
    if (to < gap_start_) {
      std::move_backward(at(to), at(gap_start_), at(gap_start_ + gap_size_));
    } else if (to > gap_start_) {
      std::move(at(gap_start_ + gap_size_), at(to + gap_size_), at(gap_start_));
    }
    gap_start_ = to;
  }

  std::vector<pugi::xml_node> items_;
  std::size_t gap_start_ = 0;
  std::size_t gap_size_ = 0;
};

}  // namespace pactline::docx
