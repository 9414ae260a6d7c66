/*
 * Records where drawn things stand and finds them again by name. _add_tag notes a range while
 * drawing, _take_tags hands the collected ranges to their owner, and lookups turn them back into
 * document positions. Blocks are stored relative to a base block and characters relative to their
 * own block, and names are built on demand, so edits elsewhere on the page leave a paragraph's
 * stored tags valid.
 */
#include "app/ui/preview_pane.h"

#include <QTextBlock>
#include <QTextDocument>

namespace pactline::ui {

namespace {

// The paragraph position in a positional tag name ("p12-left", "p12-left-fb", "hl-12-left",
// "block-12-0-left"): where its digits start and how many there are; {-1, 0} for other tags.
std::pair<int, int> position_digits(const QString& tag) {
  int at = -1;
  if (tag.startsWith(QLatin1String("hl-"))) {
    at = 3;
  } else if (tag.startsWith(QLatin1String("block-"))) {
    at = 6;
  } else if (tag.size() > 1 && tag[0] == QLatin1Char('p') && tag[1].isDigit()) {
    // The digit test keeps "placeholder" from being read as a paragraph tag.
    at = 1;
  }
  if (at < 0) return {-1, 0};
  // Counting stops at the first non-digit: "block-12-0-left" gives {6, 2}, the 12 and not the line
  // number after it.
  int n = 0;
  while (at + n < tag.size() && tag[at + n].isDigit()) ++n;
  return n == 0 ? std::pair<int, int>{-1, 0} : std::pair<int, int>{at, n};
}

}  // namespace

QString PreviewPane::_tag_name(const Tag& tag, int pi) const {
  switch (tag.kind) {
    case Tag::PARAGRAPH:
      return QString("p%1-%2").arg(pi).arg(side_);
    case Tag::FALLBACK:
      return QString("p%1-%2-fb").arg(pi).arg(side_);
    case Tag::HIGHLIGHT:
      return QString("hl-%1-%2").arg(pi).arg(side_);
    case Tag::BLOCK:
      // A negative pi marks a trailing line, which belongs to no drawn paragraph and is named by
      // its stored `before`.
      return QString("block-%1-%2-%3").arg(pi < 0 ? tag.before : pi).arg(tag.k).arg(side_);
    case Tag::MARKER:
      return QString("cand-%1-%2").arg(tag.id, side_);
  }
  return {};
}

// tag.block may be negative: a table line directly above its paragraph has -1, so with base 10 it
// is looked up in block 9.
std::pair<int, int> PreviewPane::_tag_position(const Tag& tag, int base) const {
  const int at = text->document()->findBlockByNumber(base + tag.block).position();
  return {at + tag.start, at + tag.end};
}

// Both ends are measured from the block that holds start, so a range must not span blocks. The
// block number stays absolute until _take_tags subtracts the base.
void PreviewPane::_add_tag(Tag tag, int start, int end) {
  const QTextBlock block = text->document()->findBlock(start);
  tag.block = block.blockNumber();
  tag.start = start - block.position();
  tag.end = end - block.position();
  drawing_tags_.push_back(std::move(tag));
}

std::vector<PreviewPane::Tag> PreviewPane::_take_tags(int base, int pi) {
  std::vector<Tag> out = std::move(drawing_tags_);
  drawing_tags_.clear();
  for (Tag& t : out) {
    t.block -= base;
    if (t.kind == Tag::MARKER && pi >= 0) marker_paragraph_.insert(t.id, pi);
  }
  return out;
}

// Sets base only when a tag is found.
const PreviewPane::Tag* PreviewPane::_find_tag(const QString& name, int& base) const {
  const QString suffix = "-" + side_;
  int pi = -1;
  if (name.startsWith(QLatin1String("cand-")) && name.endsWith(suffix)) {
    // Strips "cand-" and the side: "cand-c7-left" leaves "c7".
    pi = marker_paragraph_.value(name.mid(5, name.size() - 5 - suffix.size()), -1);
  } else {
    const auto [at, n] = position_digits(name);
    if (at >= 0) pi = name.mid(at, n).toInt();
  }
  const int li = _local(pi);
  if (pi >= 0 && li >= 0 && static_cast<std::size_t>(li) < paragraph_tags_.size()) {
    for (const Tag& t : paragraph_tags_[static_cast<std::size_t>(li)]) {
      // Tags of one paragraph share its number, so the whole name decides, including kind and
      // side.
      if (_tag_name(t, pi) != name) continue;
      base = block_of_paragraph_[static_cast<std::size_t>(li)];
      return &t;
    }
  }
  for (const Tag& t : trailing_tags_) {
    if (_tag_name(t, -1) != name) continue;
    // Trailing tags count from the document's last block, read afresh because a splice changes the
    // block count.
    base = text->document()->blockCount() - 1;
    return &t;
  }
  return nullptr;
}

std::pair<int, int> PreviewPane::tag_range(const QString& tag) const {
  if (tag == QLatin1String("placeholder")) return placeholder_range_.value_or(std::pair<int, int>{-1, -1});
  int base = 0;
  const Tag* found = _find_tag(tag, base);
  return found ? _tag_position(*found, base) : std::pair<int, int>{-1, -1};
}

std::map<QString, std::pair<int, int>> PreviewPane::tags() const {
  std::map<QString, std::pair<int, int>> out;
  if (placeholder_range_) out["placeholder"] = *placeholder_range_;
  for (std::size_t li = 0; li < paragraph_tags_.size(); ++li) {
    for (const Tag& t : paragraph_tags_[li]) {
      out[_tag_name(t, static_cast<int>(li) + sheet_first_)] = _tag_position(t, block_of_paragraph_[li]);
    }
  }
  const int last = text->document()->blockCount() - 1;
  for (const Tag& t : trailing_tags_) out[_tag_name(t, -1)] = _tag_position(t, last);
  return out;
}

}  // namespace pactline::ui
