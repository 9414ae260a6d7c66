#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/core/candidate.h"

namespace pactline::formatting {

// Which paragraph of the copy comes from which of the source once the switched-on joins and
// removals are applied as the engine applies them (order_removals). The preview, its coupled
// scrolling and the jumps of the findings all read it; nothing else works it out.
class ParagraphCorrespondence {
 public:
  enum class Fate : std::uint8_t {
    KEPT,     // the first source paragraph of its copy paragraph
    JOINED,   // taken into the copy paragraph of the one before (also the empty one a join across a page end takes)
    REMOVED,  // gone; the copy paragraph that now stands in its place shows it
  };

  ParagraphCorrespondence() = default;
  ParagraphCorrespondence(std::size_t source_count, const std::vector<core::FormattingCandidate>& candidates);

  std::size_t source_count() const { return fate_.size(); }
  std::size_t copy_count() const { return first_source_.size(); }

  Fate fate(std::size_t source) const { return fate_.at(source); }
  // The copy paragraph source paragraph `source` ends in: its own, the one it was joined into,
  // or for a removed one the next that stays (the last one at the end); -1 when none stays or
  // `source` is not a paragraph.
  int copy_of(int source) const;
  // The first source paragraph whose copy_of is `copy` (a removed one standing there included);
  // -1 when `copy` is not a paragraph of the copy.
  int first_source_of(int copy) const;
  // The copy paragraphs made from the source paragraphs before `source` (0..source_count).
  int copies_before(std::size_t source) const { return copies_before_.at(source); }

  // Brings it up to date after joins or removals of source paragraphs first..last were switched,
  // where `local` (positions in `candidates`) are all the candidates of those paragraphs and no
  // join or removal reaches across first or last. Only that stretch is worked out again; what
  // follows shifts. false, unchanged, when that does not hold or the stretch decides what
  // paragraphs before it show (nothing stays from it on): then construct it anew.
  bool update(const std::vector<core::FormattingCandidate>& candidates, const std::vector<std::size_t>& local,
              std::size_t first, std::size_t last);

  // How many paragraphs after its own a join or removal at `paragraph` can bring into one copy
  // paragraph with what comes before, whether switched on or not: a join reaches the next
  // paragraph (the one after the empty one across a page end), a removal brings the next next
  // to the one before. 0 for the other kinds and for indices outside `source_count`.
  static std::size_t reach(const core::FormattingCandidate& candidate, std::size_t source_count);

  bool operator==(const ParagraphCorrespondence&) const = default;

 private:
  void index_copies();

  std::vector<Fate> fate_;
  std::vector<int> copy_of_;
  std::vector<int> copies_before_ = {0};
  std::vector<int> first_source_;
};

}  // namespace pactline::formatting
