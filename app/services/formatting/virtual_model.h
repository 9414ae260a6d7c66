#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/candidate.h"
#include "app/core/display_model.h"

namespace pactline::docx {
class WordDocument;
}

namespace pactline::formatting {

// Applies the switched-on candidates to `copy` (the formatters themselves, in the engine's
// order) and gives the model of the result, each paragraph with the kinds that changed it.
// `took_paragraph` hears of every candidate that took a paragraph out of the body.
std::vector<core::ParagraphStyle> apply_to_copy(docx::WordDocument& copy, const std::vector<core::FormattingCandidate>& candidates,
                                          const std::function<void(const core::FormattingCandidate&)>& took_paragraph = {});
// The same model handed to `each` a paragraph at a time, in order, and never held whole.
void apply_to_copy_each(docx::WordDocument& copy, const std::vector<core::FormattingCandidate>& candidates,
                        const std::function<void(core::ParagraphStyle&&)>& each,
                        const std::function<void(const core::FormattingCandidate&)>& took_paragraph = {});

// The virtual model kept up to date one switched candidate at a time. The body falls into
// stretches that no join or removal can reach across (whatever the candidates' states), and
// the model is the stretches' results one after the other; a switch recomputes the one
// stretch of its candidate, on a copy of that stretch alone.
// The model of the copy that formatting would save: the formatters themselves applied, in the
// engine's order, to an in-memory copy of `source`, so that the right pane shows on every field
// what is saved. `modification_types` holds the kinds that changed each paragraph. `source`
// is not changed.
std::vector<core::ParagraphStyle> apply_candidates_virtually(const docx::WordDocument& source,
                                                             const std::vector<core::FormattingCandidate>& candidates);

class VirtualModel {
 public:
  // Where an update replaced paragraphs of the model: `removed` paragraphs from `first` on
  // gave way to `inserted` new ones.
  struct Change {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
  };

  VirtualModel() = default;
  // The whole model, as apply_candidates_virtually gives it. A paragraph whose text formatting
  // leaves as it was holds the text of `original` (the model of `source`), when that is given.
  VirtualModel(const docx::WordDocument& source, const std::vector<core::FormattingCandidate>& candidates,
               core::SharedModel original = {});
  // A copy has a model of its own: an update of one never changes the other's.
  VirtualModel(const VirtualModel& other);
  VirtualModel& operator=(const VirtualModel& other);
  VirtualModel(VirtualModel&&) noexcept = default;
  VirtualModel& operator=(VirtualModel&&) noexcept = default;

  const std::vector<core::ParagraphStyle>& paragraphs() const;
  // The same model for a holder that draws it: it stays this model, which `update` changes in
  // place, so the holder is told of each change rather than given another copy.
  core::SharedModel shared() const;

  // The source paragraphs first..last that a switch of a candidate of paragraph `paragraph` can
  // change, and the candidates of these paragraphs (positions in the list, in list order).
  struct Reach {
    std::size_t first = 0;
    std::size_t last = 0;
    const std::vector<std::size_t>* candidates = nullptr;
  };
  std::optional<Reach> reach_of(std::size_t paragraph) const;

  // Brings the model up to date after `changed` was switched. `source` and `candidates` are
  // those of the construction (the same list, changed in place only); should the list have been
  // replaced meanwhile, the whole model is computed again.
  Change update(const docx::WordDocument& source, const std::vector<core::FormattingCandidate>& candidates,
                const core::FormattingCandidate& changed);

 private:
  struct Stretch {
    std::size_t first = 0;  // source paragraphs first..last
    std::size_t last = 0;
    std::size_t shown = 0;  // paragraphs of the model that come from it
    std::vector<std::size_t> candidates;  // positions in the list, in list order
  };
  void build(const docx::WordDocument& source, const std::vector<core::FormattingCandidate>& candidates);
  // Lets the `shown` paragraphs from `at` of the model, the results of `stretch`, share the original's texts.
  void share_texts(std::size_t at, const Stretch& stretch);

  std::vector<Stretch> stretches_;
  std::vector<std::size_t> stretch_of_;  // source paragraph -> its stretch
  std::shared_ptr<std::vector<core::ParagraphStyle>> model_;  // null only when moved from
  core::SharedModel original_;  // empty, or one paragraph per source paragraph
  const core::FormattingCandidate* list_data_ = nullptr;
  std::size_t list_size_ = 0;
};

}  // namespace pactline::formatting
