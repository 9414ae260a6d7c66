#include "app/services/formatting/paragraph_correspondence.h"

#include <algorithm>
#include <optional>

#include "app/services/formatting/engine.h"

namespace pactline::formatting {

using core::BreakData;
using core::CandidateType;
using core::FormattingCandidate;
using Fate = ParagraphCorrespondence::Fate;

namespace {

// The source paragraphs first..first + fate.size() - 1 after the switched-on joins and removals
// of that stretch, applied as the engine applies them.
struct Stretch {
  std::vector<Fate> fate;
  std::vector<std::size_t> into;  // for a joined paragraph: the one (of the stretch) it went into
};

// `removals` in the engine's order, each within the stretch. nullopt when one would reach past
// its end and the stretch does not end the body.
std::optional<Stretch> work_out(const std::vector<const FormattingCandidate*>& removals, std::size_t first,
                                std::size_t n, bool at_end) {
  Stretch s{std::vector<Fate>(n, Fate::KEPT), std::vector<std::size_t>(n, 0)};
  // Every paragraph before the one a removal names is still there (the engine goes from the
  // end backwards), so the document's paragraph at that index is the first left from there on.
  auto left_from = [&](std::size_t i) {
    while (i < n && s.fate[i] != Fate::KEPT) ++i;
    return i;
  };
  for (const FormattingCandidate* c : removals) {
    const std::size_t at = left_from(static_cast<std::size_t>(c->paragraph_index) - first);
    if (at >= n) {
      if (!at_end) return std::nullopt;
      continue;  // nothing left there: the formatter has nothing to do
    }
    if (c->candidate_type == CandidateType::REMOVE_EMPTY_PARAGRAPH) {
      s.fate[at] = Fate::REMOVED;
      continue;
    }
    std::size_t next = left_from(at + 1);
    // A join across a page end takes the empty paragraph before its back too.
    if (const auto* join = c->data_as<BreakData>(); join && next < n && first + next < join->next_index) {
      s.fate[next] = Fate::JOINED;
      s.into[next] = at;
      next = left_from(next + 1);
    }
    if (next >= n) {
      if (!at_end) return std::nullopt;
      continue;  // no next paragraph: the join changes nothing
    }
    s.fate[next] = Fate::JOINED;
    s.into[next] = at;
  }
  return s;
}

}  // namespace

ParagraphCorrespondence::ParagraphCorrespondence(std::size_t source_count,
                                                 const std::vector<FormattingCandidate>& candidates) {
  std::vector<const FormattingCandidate*> removals;
  for (const auto& c : candidates) {
    if (c.enabled && c.paragraph_index >= 0 && core::is_destructive(c.candidate_type)) removals.push_back(&c);
  }
  order_removals(removals, source_count);
  Stretch s = *work_out(removals, 0, source_count, true);
  fate_ = std::move(s.fate);
  copies_before_.assign(source_count + 1, 0);
  int kept = 0;
  for (std::size_t i = 0; i < source_count; ++i) {
    copies_before_[i] = kept;
    if (fate_[i] == Fate::KEPT) ++kept;
  }
  copies_before_[source_count] = kept;
  copy_of_.assign(source_count, -1);
  for (std::size_t i = 0; i < source_count; ++i) {
    std::size_t j = i;
    while (fate_[j] == Fate::JOINED) j = s.into[j];
    // A removed paragraph is shown by whatever now stands in its place.
    copy_of_[i] = fate_[j] == Fate::KEPT ? copies_before_[j] : std::min(copies_before_[j], kept - 1);
  }
  index_copies();
}

bool ParagraphCorrespondence::update(const std::vector<FormattingCandidate>& candidates,
                                     const std::vector<std::size_t>& local, std::size_t first, std::size_t last) {
  const std::size_t count = source_count();
  if (first > last || last >= count) return false;
  std::vector<const FormattingCandidate*> removals;
  for (std::size_t k : local) {
    if (k >= candidates.size()) return false;
    const FormattingCandidate& c = candidates[k];
    if (!c.enabled || c.paragraph_index < 0 || !core::is_destructive(c.candidate_type)) continue;
    const auto at = static_cast<std::size_t>(c.paragraph_index);
    if (at < first || at > last) return false;
    removals.push_back(&c);
  }
  order_removals(removals, count);
  const std::size_t n = last - first + 1;
  const std::optional<Stretch> s = work_out(removals, first, n, last + 1 == count);
  if (!s) return false;

  std::vector<int> before(n + 1, 0);  // copy paragraphs from the stretch before each of its paragraphs
  int kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    before[i] = kept;
    if (s->fate[i] == Fate::KEPT) ++kept;
  }
  before[n] = kept;
  const int base = copies_before_[first];
  const int delta = kept - (copies_before_[last + 1] - base);
  const int total = copies_before_[count] + delta;
  // A removed paragraph before the stretch stands for the first one kept after it; only when
  // none is kept from the stretch on does it depend on the stretch.
  if (base >= copies_before_[count] || base >= total) return false;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = i;
    while (s->fate[j] == Fate::JOINED) j = s->into[j];
    copy_of_[first + i] = s->fate[j] == Fate::KEPT ? base + before[j] : std::min(base + before[j], total - 1);
    fate_[first + i] = s->fate[i];
  }
  for (std::size_t i = last + 1; i < count; ++i) copy_of_[i] += delta;
  for (std::size_t k = first + 1; k <= last + 1; ++k) copies_before_[k] = base + before[k - first];
  for (std::size_t k = last + 2; k <= count; ++k) copies_before_[k] += delta;
  index_copies();
  return true;
}

void ParagraphCorrespondence::index_copies() {
  first_source_.assign(static_cast<std::size_t>(copies_before_.back()), -1);
  for (std::size_t i = 0; i < copy_of_.size(); ++i) {
    const int j = copy_of_[i];
    if (j >= 0 && first_source_[static_cast<std::size_t>(j)] < 0) first_source_[static_cast<std::size_t>(j)] = static_cast<int>(i);
  }
}

int ParagraphCorrespondence::copy_of(int source) const {
  if (source < 0 || static_cast<std::size_t>(source) >= copy_of_.size()) return -1;
  return copy_of_[static_cast<std::size_t>(source)];
}

int ParagraphCorrespondence::first_source_of(int copy) const {
  if (copy < 0 || static_cast<std::size_t>(copy) >= first_source_.size()) return -1;
  return first_source_[static_cast<std::size_t>(copy)];
}

std::size_t ParagraphCorrespondence::reach(const FormattingCandidate& c, std::size_t source_count) {
  if (c.is_document_level() || !core::is_destructive(c.candidate_type)) return 0;
  const auto at = static_cast<std::size_t>(c.paragraph_index);
  if (at >= source_count) return 0;
  const auto* join = c.data_as<BreakData>();
  return join && join->next_index > at + 1 && join->next_index < source_count ? join->next_index - at : 1;
}

}  // namespace pactline::formatting
