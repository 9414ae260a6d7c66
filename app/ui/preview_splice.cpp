#include "app/ui/preview_pane.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace pactline::ui {

bool PreviewPane::_splice(int first, int old_count, int new_count) {
  QTextDocument* doc = text->document();
  const int lf = _local(first);  // where the paragraphs stand among those of the stretch
  if (lf < 0 || lf + old_count > drawn_) return false;
  const int region_first_block = lf == 0 ? 0 : block_of_paragraph_[static_cast<std::size_t>(lf - 1)] + 1;
  const int region_end_block =
      old_count > 0 ? block_of_paragraph_[static_cast<std::size_t>(lf + old_count - 1)] + 1 : region_first_block;
  const bool has_items = new_count > 0;
  // Nothing may stand before the region when it goes without a successor (see below).
  if (region_first_block == 0 && !has_items && region_end_block > 0) return false;

  const int region_start = doc->findBlockByNumber(region_first_block).position();
  const int region_end = doc->findBlockByNumber(region_end_block).position();
  // The region's markers go; those after it now stand at other positions. Every other range is
  // kept relative to its own block and needs nothing.
  const int count_shift = new_count - old_count;
  for (int li = lf; li < lf + old_count; ++li) {
    for (const Tag& t : paragraph_tags_[static_cast<std::size_t>(li)]) {
      if (t.kind != Tag::MARKER) continue;
      marker_paragraph_.remove(t.id);
    }
  }
  if (count_shift != 0) {
    for (auto it = marker_paragraph_.begin(); it != marker_paragraph_.end(); ++it) {
      if (it.value() >= first + old_count) it.value() += count_shift;
    }
    for (Tag& t : trailing_tags_) {
      if (t.before >= first + old_count) t.before += count_shift;
    }
  }

  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  const int chars_before = doc->characterCount();
  const int blocks_before = doc->blockCount();
  std::vector<int> new_blocks;
  std::vector<std::vector<Tag>> new_tags;
  if (has_items) {
    // An empty block of the region's own format before the region receives the first item;
    // each later item opens a block of its own, so that nothing after the items changes.
    cursor.setPosition(region_start);
    cursor.insertBlock(cursor.blockFormat(), cursor.blockCharFormat());
    cursor.movePosition(QTextCursor::PreviousBlock);
    bool first_item = true;
    const auto begin_item = [&] {
      if (!first_item) {
        QTextBlockFormat plain;
        plain.setTopMargin(1);
        plain.setBottomMargin(2);
        cursor.insertBlock(plain, QTextCharFormat());
      }
      first_item = false;
    };
    for (int pi = first; pi < first + new_count; ++pi) {
      _render_blocks(cursor, pi, begin_item, {});
      begin_item();
      new_blocks.push_back(cursor.blockNumber());
      _render_item(cursor, pi);
      new_tags.push_back(_take_tags(cursor.blockNumber(), pi));
    }
  }
  const int inserted = doc->characterCount() - chars_before;
  const int inserted_blocks = doc->blockCount() - blocks_before;
  if (region_end > region_start) {
    // From the end of the block before the region to the end of its last block: the block
    // before keeps its format, the block after the region stays as it is.
    cursor.setPosition(region_start + inserted - 1);
    cursor.setPosition(region_end + inserted - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();

  const int block_shift = inserted_blocks - (region_end_block - region_first_block);
  paragraph_tags_.erase(paragraph_tags_.begin() + lf, paragraph_tags_.begin() + lf + old_count);
  paragraph_tags_.insert(paragraph_tags_.begin() + lf, std::make_move_iterator(new_tags.begin()),
                         std::make_move_iterator(new_tags.end()));
  std::vector<int> blocks(block_of_paragraph_.begin(), block_of_paragraph_.begin() + lf);
  blocks.insert(blocks.end(), new_blocks.begin(), new_blocks.end());
  for (std::size_t k = static_cast<std::size_t>(lf + old_count); k < block_of_paragraph_.size(); ++k) {
    blocks.push_back(block_of_paragraph_[k] + block_shift);
  }
  block_of_paragraph_ = std::move(blocks);
  drawn_ += count_shift;
  if (more_to_draw_) next_start_ += count_shift;
  return true;
}

void PreviewPane::redraw_paragraph(int pi) {
  // Not drawn (yet): the pending steps, or the stretch that holds it, draw its new state.
  if (pi < sheet_first_ || pi >= sheet_first_ + drawn_) return;
  const auto [top, within] = top_paragraph();
  const bool at_start = scrollbar->value() == scrollbar->minimum();
  if (!_splice(pi, 1, 1)) {
    redraw_keeping_place(std::move(styles_), std::move(candidates_by_para_), std::move(blocks_), total_);
    return;
  }
  if (!more_to_draw_) clamps_.flush();
  if (top >= 0 && !at_start) scroll_to_paragraph(top, within);
}

void PreviewPane::replace_paragraphs(const std::vector<core::ParagraphStyle>& model, int first, int removed,
                                     int inserted, BlocksBefore blocks) {
  // The owner may have changed the very model this page shows: it is up to date already.
  const bool in_place = styles_.is(model);
  const int total_new = static_cast<int>(model.size());
  const int shift = inserted - removed;
  const int total_old = in_place ? total_new - shift : static_cast<int>(styles_.size());
  const auto lines_at = [](const BlocksBefore& map, int key) {
    const auto it = map.find(key);
    return it == map.end() ? std::vector<QString>() : it->second;
  };
  const auto full = [&](BlocksBefore all_blocks) {
    redraw_keeping_place(in_place ? styles_ : core::SharedModel(model), std::move(candidates_by_para_),
                         std::move(all_blocks));
  };
  if (total_old <= 0 || first < 0 || removed < 0 || inserted < 0 || first + removed > total_old ||
      total_old + shift != total_new) {
    full(std::move(blocks));
    return;
  }
  const int a = sheet_first_;
  const int b = sheet_end_;
  const bool last_stretch = b == total_old;
  const auto replace_in_model = [&] {
    if (!in_place) styles_ = core::SharedModel(model);
    total_ = model.size();
  };
  if (first < a && first + removed <= a) {
    // Before the stretch: what it shows moves down the count and stays as it is, unless a
    // table line within it now stands elsewhere.
    for (int k = a; k <= b; ++k) {
      if (lines_at(blocks_, k) != lines_at(blocks, k + shift)) {
        full(std::move(blocks));
        return;
      }
    }
    replace_in_model();
    blocks_ = std::move(blocks);
    sheet_first_ += shift;
    sheet_end_ += shift;
    if (more_to_draw_) next_start_ += shift;
    for (auto it = marker_paragraph_.begin(); it != marker_paragraph_.end(); ++it) it.value() += shift;
    for (Tag& t : trailing_tags_) t.before += shift;
    _set_counter(total_);
    return;
  }
  if (first >= b && !last_stretch) {
    // After the stretch: nothing drawn changes.
    replace_in_model();
    blocks_ = std::move(blocks);
    _set_counter(total_);
    return;
  }
  if (first < a || first + removed > b) {
    full(std::move(blocks));
    return;
  }
  // The lines that follow the replaced paragraphs stay where they are; a table that now
  // lands elsewhere takes the whole redraw.
  const bool lines_move = lines_at(blocks_, first + removed) != lines_at(blocks, first + inserted);
  const int drawn_end = a + drawn_;
  const bool straddles = first < drawn_end && first + removed > drawn_end;
  if (lines_move || straddles) {
    full(std::move(blocks));
    return;
  }

  const auto [top, within] = top_paragraph();
  const bool at_start = scrollbar->value() == scrollbar->minimum();
  const bool was_pending = more_to_draw_;
  replace_in_model();
  sheet_end_ += shift;
  blocks_ = std::move(blocks);
  _set_counter(total_);
  if (first >= drawn_end && was_pending) return;  // the pending steps draw it

  bool spliced = _splice(first, first < drawn_end ? removed : 0, inserted);
  if (!spliced) {
    full(blocks_);
    return;
  }
  if (!more_to_draw_) clamps_.flush();
  if (top < 0 || at_start) return;
  // The paragraph that was at the top stays there; one that was replaced gives way to the first new one.
  int anchor = top;
  double anchor_within = within;
  if (top >= first + removed) {
    anchor = top + shift;
  } else if (top >= first) {
    anchor = first;
    anchor_within = 0.0;
  }
  scroll_to_paragraph(std::min(anchor, static_cast<int>(styles_.size()) - 1), anchor_within);
}

}  // namespace pactline::ui
