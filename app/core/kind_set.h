#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "app/core/candidate_kinds.h"

namespace pactline::core {

// A set of candidate kinds in one word, iterated in kind order. Every paragraph of the
// model carries one; a tree-based set cost an allocation per kind and paragraph.
class KindSet {
 public:
  static_assert(ALL_CANDIDATE_TYPES.size() <= 32, "one bit per kind");

  KindSet() = default;
  KindSet(std::initializer_list<CandidateType> kinds) {
    for (CandidateType t : kinds) insert(t);
  }

  void insert(CandidateType t) { bits_ |= bit(t); }
  bool contains(CandidateType t) const { return (bits_ & bit(t)) != 0; }
  bool empty() const { return bits_ == 0; }
  int size() const { return std::popcount(bits_); }
  void clear() { bits_ = 0; }
  bool operator==(const KindSet&) const = default;

  class iterator {
   public:
    explicit iterator(std::uint32_t rest) : rest_(rest) {}
    CandidateType operator*() const { return static_cast<CandidateType>(std::countr_zero(rest_)); }
    iterator& operator++() {
      rest_ &= rest_ - 1;  // drops the lowest kind
      return *this;
    }
    bool operator==(const iterator&) const = default;

   private:
    std::uint32_t rest_;
  };
  iterator begin() const { return iterator(bits_); }
  iterator end() const { return iterator(0); }

 private:
  static std::uint32_t bit(CandidateType t) { return std::uint32_t{1} << index_of(t); }
  std::uint32_t bits_ = 0;
};

}  // namespace pactline::core
