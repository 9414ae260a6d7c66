#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/docx/document.h"

// The changes the formatting makes, as data: each names its paragraph (and run) by index in
// the document it is applied to, and has its preconditions checked once, here, right before
// it changes anything. A refused edit leaves the document as it was.
namespace pactline::docx {

// Run `run` of the paragraph's own runs (Paragraph::runs()): w:ascii/w:hAnsi set to `latin`
// and w:eastAsia to `east_asia`; an empty name leaves that face as it is.
struct SetRunFonts {
  std::size_t paragraph = 0;
  std::size_t run = 0;
  std::string latin;
  std::string east_asia;
  bool operator==(const SetRunFonts&) const = default;
};

struct SetRunSize {
  std::size_t paragraph = 0;
  std::size_t run = 0;
  double points = 0;
  bool operator==(const SetRunSize&) const = default;
};

// Bold for the first `end` bytes of the paragraph's text: every run of text_runs() with
// other than blanks there, a run that reaches past `end` split there first so that the text
// after it keeps its look. Refused when that run's properties hold text (no copy of them).
struct SetBold {
  std::size_t paragraph = 0;
  std::size_t end = 0;
  bool operator==(const SetBold&) const = default;
};

struct SetLineSpacing {
  std::size_t paragraph = 0;
  double multiple = 0;
  bool operator==(const SetLineSpacing&) const = default;
};

struct SetLeftIndent {
  std::size_t paragraph = 0;
  std::int64_t emu = 0;
  bool operator==(const SetLeftIndent&) const = default;
};

// Deletes the byte ranges of the paragraph's text where they stand. Only blanks may go, so
// that the wording never changes: ranges must be ascending, disjoint, inside the text and
// hold nothing but white space.
struct DeleteText {
  std::size_t paragraph = 0;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  bool operator==(const DeleteText&) const = default;
};

// Joins the next paragraph onto `paragraph`: the blanks that end the front and start the
// back go (not those of a text form field's result), then the back's content moves in (see
// WordDocument::move_content_and_remove_next). With `space`, the back's kept text starts
// with one ASCII blank. With `across_blank`, the paragraph after the front is an empty one
// (where a page ended) that goes first, and the back is the one after it.
struct JoinNext {
  std::size_t paragraph = 0;
  bool space = false;
  bool across_blank = false;
  bool operator==(const JoinNext&) const = default;
};

// Takes out a paragraph that holds nothing (WordDocument::is_removable_blank) and shows no number.
struct RemoveParagraph {
  std::size_t paragraph = 0;
  bool operator==(const RemoveParagraph&) const = default;
};

using Edit = std::variant<SetRunFonts, SetRunSize, SetBold, SetLineSpacing, SetLeftIndent, DeleteText, JoinNext,
                          RemoveParagraph>;
using EditList = std::vector<Edit>;

class EditRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why `edit` cannot be applied to the document as it is now, or nothing when it can.
std::optional<std::string> refusal(const WordDocument& document, const Edit& edit);
// Applies `edit`; throws EditRefused, with the document unchanged, when refusal() names a reason.
void apply(WordDocument& document, const Edit& edit);
// Applies the edits in order, each checked against the document the ones before it left.
void apply(WordDocument& document, const EditList& edits);

// The text either side of the seam of a join of paragraph `front` with paragraph `back`, as
// the join leaves it: the front's text without its trailing blanks, and the first text of
// the back that the join keeps ("" when there is none or a text form field's result comes first).
struct JoinSeam {
  std::string front;
  std::string back;
};
JoinSeam join_seam(const WordDocument& document, std::size_t front, std::size_t back);

// While alive, edits on this thread that name a run by index reuse the run list of the
// paragraph they touched last instead of rebuilding it per edit: runs of one paragraph come
// one after another, so a paragraph of n runs costs O(n), not O(n) per edit. For a stretch
// in which nothing but edits changes the document's run lists.
class ScopedRunCache {
 public:
  struct State;
  ScopedRunCache();
  ~ScopedRunCache();
  ScopedRunCache(const ScopedRunCache&) = delete;
  ScopedRunCache& operator=(const ScopedRunCache&) = delete;
  // For a caller that changed a run list itself.
  void forget();

 private:
  std::unique_ptr<State> state_;
  State* previous_;
};

// Run `index` of the paragraph's own runs (from the cache while one is alive), or an empty
// handle when there is none.
Run run_of(const Paragraph& paragraph, std::size_t index);

}  // namespace pactline::docx
