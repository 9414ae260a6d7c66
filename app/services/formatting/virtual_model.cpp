#include "app/services/formatting/virtual_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <vector>

#include "app/core/display_model.h"
#include "app/docx/document.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/paragraph_correspondence.h"

namespace pactline::formatting {

using core::CandidateType;
using core::FormattingCandidate;
using core::KindSet;
using core::ParagraphStyle;

namespace {

// Paragraph element -> the kinds that changed it, for one formatting of a copy: a table with
// room for twice the paragraphs, probed in a line. A formatting of a long contract records
// hundreds of thousands of changes, and a node-based map allocated and chased one per paragraph.
class ChangedKinds {
 public:
  explicit ChangedKinds(std::size_t paragraphs) { resize(paragraphs); }
  // `node` non-null.
  void insert(const void* node, CandidateType type) {
    if (2 * (used_ + 1) > slots_.size()) resize(used_ + 1);  // never past half full
    slot(node).kinds.insert(type);
  }
  const KindSet* find(const void* node) const {
    for (std::size_t i = start(node);; i = (i + 1) & mask_) {
      if (slots_[i].node == node) return &slots_[i].kinds;
      if (!slots_[i].node) return nullptr;
    }
  }
  bool empty() const { return used_ == 0; }

 private:
  struct Slot {
    const void* node = nullptr;
    KindSet kinds;
  };
  std::size_t start(const void* node) const {
    // Fibonacci hashing of the address, whose low bits are alike for every node.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull) & mask_;
  }
  // Room for `entries` at most half full, the present ones placed again.
  void resize(std::size_t entries) {
    std::size_t capacity = 16;
    while (capacity < 2 * entries) capacity *= 2;
    if (capacity <= slots_.size()) return;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    used_ = 0;
    for (const Slot& s : old) {
      if (s.node) slot(s.node).kinds = s.kinds;
    }
  }
  Slot& slot(const void* node) {
    for (std::size_t i = start(node);; i = (i + 1) & mask_) {
      if (slots_[i].node == node) return slots_[i];
      if (!slots_[i].node) {
        slots_[i].node = node;
        ++used_;
        return slots_[i];
      }
    }
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

// Whether an applied candidate changed the paragraph it leaves in the copy, as its kind's row
// says; `took` tells whether it took a paragraph out of the copy.
bool counts_as_change(const FormattingCandidate& c, bool took) {
  switch (core::kind_of(c.candidate_type).copy_mark) {
    case core::CopyMark::changed:
      return true;
    case core::CopyMark::changed_when_target_set:
      // Its formatter accepts a candidate without a face and changes nothing.
      return !c.target_font().empty() || !c.target_east_asia_font().empty();
    case core::CopyMark::changed_when_joined:
      // A join that found no next paragraph succeeds without a change.
      return took;
    case core::CopyMark::none:
    case core::CopyMark::unset:
      return false;
  }
  return false;
}

}  // namespace

void apply_to_copy_each(docx::WordDocument& copy, const std::vector<FormattingCandidate>& candidates,
                        const std::function<void(ParagraphStyle&&)>& each,
                        const std::function<void(const FormattingCandidate&)>& took_paragraph) {
  // Joins keep the front's element, removals drop theirs: no more elements than paragraphs.
  ChangedKinds changed(copy.paragraph_count());
  std::size_t count = copy.paragraph_count();
  apply_all(copy, candidates, [&](const FormattingCandidate& c, bool applied) {
    // A join that found no next paragraph succeeds without a change; one across a page end
    // takes the empty paragraph too.
    const bool took = copy.paragraph_count() < count;
    if (took_paragraph) {
      for (std::size_t k = copy.paragraph_count(); k < count; ++k) took_paragraph(c);
    }
    count = copy.paragraph_count();
    if (!applied || c.is_document_level() || !counts_as_change(c, took)) return;
    const docx::Paragraph p = copy.paragraph(static_cast<std::size_t>(c.paragraph_index));
    if (p) changed.insert(p.node_id(), c.candidate_type);
  });
  for (const docx::Paragraph& p : copy.paragraphs()) {
    ParagraphStyle style = core::display_style(p);
    if (!changed.empty()) {
      if (const KindSet* kinds = changed.find(p.node_id())) style.modification_types = *kinds;
    }
    each(std::move(style));
  }
}

std::vector<ParagraphStyle> apply_to_copy(docx::WordDocument& copy, const std::vector<FormattingCandidate>& candidates,
                                          const std::function<void(const FormattingCandidate&)>& took_paragraph) {
  std::vector<ParagraphStyle> out;
  apply_to_copy_each(
      copy, candidates,
      [&](ParagraphStyle&& style) {
        if (out.empty()) out.reserve(copy.paragraph_count());
        out.push_back(std::move(style));
      },
      took_paragraph);
  return out;
}

std::vector<ParagraphStyle> apply_candidates_virtually(const docx::WordDocument& source,
                                                       const std::vector<FormattingCandidate>& candidates) {
  docx::WordDocument copy = source.clone();
  return apply_to_copy(copy, candidates);
}

VirtualModel::VirtualModel(const docx::WordDocument& source, const std::vector<FormattingCandidate>& candidates,
                           core::SharedModel original)
    : original_(std::move(original)) {
  build(source, candidates);
}

VirtualModel::VirtualModel(const VirtualModel& other)
    : stretches_(other.stretches_),
      stretch_of_(other.stretch_of_),
      model_(std::make_shared<std::vector<ParagraphStyle>>(other.paragraphs())),
      original_(other.original_),
      list_data_(other.list_data_),
      list_size_(other.list_size_) {}

VirtualModel& VirtualModel::operator=(const VirtualModel& other) {
  if (this != &other) *this = VirtualModel(other);
  return *this;
}

const std::vector<ParagraphStyle>& VirtualModel::paragraphs() const {
  static const std::vector<ParagraphStyle> none;
  return model_ ? *model_ : none;
}

core::SharedModel VirtualModel::shared() const {
  if (!model_) return {};
  return core::SharedModel(std::shared_ptr<const std::vector<ParagraphStyle>>(model_));
}

void VirtualModel::build(const docx::WordDocument& source, const std::vector<FormattingCandidate>& candidates) {
  const std::size_t n = source.paragraph_count();
  list_data_ = candidates.data();
  list_size_ = candidates.size();
  stretches_.clear();
  stretch_of_.assign(n, 0);
  // The same vector is filled again: a holder that shares it sees the new model.
  if (!model_) model_ = std::make_shared<std::vector<ParagraphStyle>>();
  std::vector<ParagraphStyle>& model = *model_;
  model.clear();
  if (n == 0) return;

  // With several joins or removals at one paragraph, each later one reaches as much further.
  std::vector<std::size_t> reach(n, 0);
  for (const auto& c : candidates) {
    if (const std::size_t r = ParagraphCorrespondence::reach(c, n)) reach[static_cast<std::size_t>(c.paragraph_index)] += r;
  }
  std::vector<bool> open(n, false);  // open[k]: paragraphs k and k + 1 may end up in one result
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t k = j; k < j + reach[j] && k + 1 < n; ++k) open[k] = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || !open[i - 1]) stretches_.push_back(Stretch{i, i, 0, {}});
    stretches_.back().last = i;
    stretch_of_[i] = stretches_.size() - 1;
  }
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const auto& c = candidates[k];
    if (c.is_document_level() || static_cast<std::size_t>(c.paragraph_index) >= n) continue;
    stretches_[stretch_of_[static_cast<std::size_t>(c.paragraph_index)]].candidates.push_back(k);
  }

  docx::WordDocument copy = source.clone();
  for (auto& s : stretches_) s.shown = s.last - s.first + 1;
  model = apply_to_copy(copy, candidates, [&](const FormattingCandidate& c) {
    --stretches_[stretch_of_[static_cast<std::size_t>(c.paragraph_index)]].shown;
  });
  // The model never outgrows the body, so that a switch that brings paragraphs back never
  // moves the whole model to new memory.
  model.reserve(n);
  std::size_t at = 0;
  for (const Stretch& s : stretches_) {
    share_texts(at, s);
    at += s.shown;
  }
}

void VirtualModel::share_texts(std::size_t at, const Stretch& stretch) {
  // A model of another body (or none) shares nothing.
  if (original_.size() != stretch_of_.size() || !model_ || at + stretch.shown > model_->size()) return;
  const auto begin = model_->begin() + static_cast<std::ptrdiff_t>(at);
  core::share_texts(begin, begin + static_cast<std::ptrdiff_t>(stretch.shown), original_.get(), stretch.first, stretch.last);
}

std::optional<VirtualModel::Reach> VirtualModel::reach_of(std::size_t paragraph) const {
  if (paragraph >= stretch_of_.size()) return std::nullopt;
  const Stretch& s = stretches_[stretch_of_[paragraph]];
  return Reach{s.first, s.last, &s.candidates};
}

VirtualModel::Change VirtualModel::update(const docx::WordDocument& source,
                                          const std::vector<FormattingCandidate>& candidates,
                                          const FormattingCandidate& changed) {
  if (candidates.data() != list_data_ || candidates.size() != list_size_ ||
      stretch_of_.size() != source.paragraph_count()) {
    const std::size_t before = paragraphs().size();
    build(source, candidates);
    return {0, before, model_->size()};
  }
  if (changed.is_document_level() || static_cast<std::size_t>(changed.paragraph_index) >= stretch_of_.size()) {
    return {};  // margins are not part of the model; a stale index changes nothing
  }
  const std::size_t s = stretch_of_[static_cast<std::size_t>(changed.paragraph_index)];
  Stretch& stretch = stretches_[s];
  const std::size_t offset = std::accumulate(stretches_.begin(), stretches_.begin() + static_cast<std::ptrdiff_t>(s),
                                             std::size_t{0}, [](std::size_t sum, const Stretch& x) { return sum + x.shown; });

  std::vector<FormattingCandidate> local;
  local.reserve(stretch.candidates.size());
  for (std::size_t k : stretch.candidates) {
    local.push_back(candidates[k]);
    local.back().paragraph_index -= static_cast<int>(stretch.first);
  }
  docx::WordDocument part = source.excerpt(stretch.first, stretch.last);
  std::vector<ParagraphStyle> fresh = apply_to_copy(part, local);

  const Change change{offset, stretch.shown, fresh.size()};
  std::vector<ParagraphStyle>& model = *model_;
  const auto at = model.begin() + static_cast<std::ptrdiff_t>(offset);
  const std::size_t common = std::min(change.removed, change.inserted);
  std::move(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(common), at);
  if (change.removed > common) {
    model.erase(at + static_cast<std::ptrdiff_t>(common), at + static_cast<std::ptrdiff_t>(change.removed));
  } else if (change.inserted > common) {
    model.insert(at + static_cast<std::ptrdiff_t>(common), std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(common)),
                  std::make_move_iterator(fresh.end()));
  }
  stretch.shown = change.inserted;
  share_texts(offset, stretch);
  return change;
}

}  // namespace pactline::formatting
