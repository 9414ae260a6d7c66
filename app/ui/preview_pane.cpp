#include "app/ui/preview_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/ui/drawing_turns.h"
#include "app/ui/preview_fonts.h"
#include "app/ui/preview_markers.h"
#include "app/ui/text_tooltip.h"
#include "app/ui/widgets_kit.h"

namespace pactline::ui {

namespace {

// The grey desk: places the sheet and its shadow relative to its own size.
class Desk final : public QWidget {
 public:
  explicit Desk(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(PAPER_AREA_BG));
    setPalette(pal);
    // Created before the sheet, so that the sheet, a later sibling, is stacked above it.
    shadow = new QWidget(this);
    shadow->setAutoFillBackground(true);
    QPalette sp = shadow->palette();
    sp.setColor(QPalette::Window, QColor(PAGE_SHADOW_COLOR));
    shadow->setPalette(sp);
    sheet = new QFrame(this);
    sheet->setObjectName("sheet");
    // The selector names the object because the text view inside the sheet is a QFrame too and
    // would otherwise take on the border.
    sheet->setStyleSheet(QString("QFrame#sheet { background: %1; border: 1px solid %2; }").arg(PAGE_BG, PAGE_BORDER));
  }
  QWidget* shadow;
  QFrame* sheet;

 protected:
  // At 800 x 1000 the sheet is 752 x 985 at (24, 12), and the shadow has the same size two pixels
  // further right and down.
  void resizeEvent(QResizeEvent* event) override {
    const int w = event->size().width();
    const int h = event->size().height();
    // Top centre at 50 % of the width and 1.2 % of the height; 94 % wide, 98.5 % high.
    const int sheet_w = static_cast<int>(w * 0.94);
    const int sheet_h = static_cast<int>(h * 0.985);
    const int x = static_cast<int>(w * 0.5) - sheet_w / 2;
    const int y = static_cast<int>(h * 0.012);
    shadow->setGeometry(x + 2, y + 2, sheet_w, sheet_h);
    sheet->setGeometry(x, y, sheet_w, sheet_h);
    QWidget::resizeEvent(event);
  }
};

}  // namespace

PreviewPane::PreviewPane(QWidget* parent, const QString& title, const QString& side, ToggleCallback on_toggle,
                         int zoom_percent)
    : QFrame(parent), side_(side), on_toggle_(std::move(on_toggle)), zoom_percent_(std::clamp(zoom_percent, 50, 200)) {
  render_timer_.setSingleShot(true);
  render_timer_.setInterval(0);
  QObject::connect(&render_timer_, &QTimer::timeout, this, [this] { _next_step(); });
  edge_timer_.setSingleShot(true);
  edge_timer_.setInterval(0);
  QObject::connect(&edge_timer_, &QTimer::timeout, this, [this] {
    if (!DrawingTurns::shared().take(this)) {
      edge_timer_.start();
      return;
    }
    _check_sheet_edge();
  });
  _build();
  title_label_->setText(title);
  if (side_ == "left") tooltip_ = std::make_unique<TextTooltip>(text);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::_build() {
  default_family_ = _resolve_default_family();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QWidget(this);
  auto* header_layout = new QHBoxLayout(header);
  header_layout->setContentsMargins(0, 0, 0, 0);
  title_label_ = new QLabel(header);
  QFont title_font(default_family_, 10);
  title_font.setBold(true);
  title_label_->setFont(title_font);
  counter_label_ = new QLabel(header);
  counter_label_->setFont(QFont(default_family_, 8));
  counter_label_->setStyleSheet("color: #999999;");
  header_layout->addWidget(title_label_);
  header_layout->addStretch(1);
  header_layout->addWidget(counter_label_);
  layout->addWidget(header);
  layout->addSpacing(4);

  auto* desk = new Desk(this);
  layout->addWidget(desk, 1);

  auto* sheet_layout = new QHBoxLayout(desk->sheet);
  sheet_layout->setContentsMargins(1, 1, 1, 1);
  sheet_layout->setSpacing(0);
  text = new PageTextEdit(desk->sheet);
  text->setFrameShape(QFrame::NoFrame);
  text->setReadOnly(true);
  text->setLineWrapMode(QTextEdit::WidgetWidth);
  text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setFocusPolicy(Qt::StrongFocus);  // markers are reached with Tab
  text->document()->setDocumentMargin(PAGE_PADDING_X);
  text->document()->setUndoRedoEnabled(false);  // a read-only view needs no undo history
  text->setFont(QFont(default_family_, _scaled(core::DEFAULT_FONT_SIZE)));
  QPalette pal = text->palette();
  pal.setColor(QPalette::Base, QColor(PAGE_BG));
  pal.setColor(QPalette::Text, QColor("#1f1f1f"));
  text->setPalette(pal);
  text->viewport()->setCursor(Qt::ArrowCursor);
  text->viewport()->setMouseTracking(true);
  if (on_toggle_) {
    text->on_anchor_click = [this](const QString& anchor) {
      if (on_toggle_) on_toggle_(anchor.toStdString());
    };
  }
  text->on_focus_marker = [this](bool next, int from) { return _focus_marker(next, from); };
  text->on_document_edge = [this](bool end) {
    if (styles_.empty()) return;
    if (end) {
      scroll_to_paragraph(static_cast<int>(styles_.size()) - 1);
      _draw_through(sheet_end_ - 1);
      scrollbar->setValue(scrollbar->maximum());
    } else {
      scroll_to_paragraph(0, 0.0);
      scrollbar->setValue(scrollbar->minimum());
    }
  };
  text->on_anchor_hover = [this](const QString& anchor, const QPoint& global) { _on_anchor_hover(anchor, global); };
  sheet_layout->addWidget(text);
  scrollbar = text->verticalScrollBar();
  QObject::connect(scrollbar, &QScrollBar::valueChanged, this, [this](int value) {
    // Only a move into an end counts: a stretch just opened at its top is not a step back.
    const int previous = last_scroll_value_;
    last_scroll_value_ = value;
    if (moving_ || static_cast<int>(styles_.size()) <= sheet_size_) return;
    if ((value >= scrollbar->maximum() && value > previous) || (value <= scrollbar->minimum() && value < previous)) {
      _schedule_edge_check();
    }
  });

  _show_placeholder(PLACEHOLDER_DEFAULT);
}

QString PreviewPane::counter_text() const { return counter_label_->text(); }
QString PreviewPane::title_text() const { return title_label_->text(); }

void PreviewPane::_cancel_pending_render() {
  more_to_draw_ = false;
  _schedule_steps();
}

void PreviewPane::_schedule_steps() {
  if (more_to_draw_ || !retired_.empty()) {
    render_timer_.start();
  } else {
    render_timer_.stop();
  }
}

void PreviewPane::_next_step() {
  if (!DrawingTurns::shared().take(this)) {
    render_timer_.start();
    return;
  }
  if (!retired_.empty()) {
    // Freeing a long stretch takes a while: a turn of its own.
    delete retired_.back();
    retired_.pop_back();
    _schedule_steps();
    return;
  }
  if (more_to_draw_) _render_chunk(next_start_);
}

QTextDocument* PreviewPane::_fresh_document() {
  const QTextDocument* shown = text->document();
  auto* doc = new QTextDocument(this);
  doc->setUndoRedoEnabled(false);  // a read-only view needs no undo history
  doc->setDocumentMargin(shown->documentMargin());
  doc->setDefaultFont(shown->defaultFont());
  doc->setDefaultTextOption(shown->defaultTextOption());
  // Measured on the screen it is shown on, as the text area's own document is.
  doc->documentLayout()->setPaintDevice(text->viewport());
  return doc;
}

void PreviewPane::_clear_text() {
  if (tooltip_) tooltip_->_hide();
  if (!clamps_.empty()) clamps_.flush();
  text->setExtraSelections({});
  // Clearing a long document lays the page out again and frees it all in this turn; a new
  // document takes its place at once and the old one goes in a later step.
  // (The text area's own first document it deletes itself.)
  QTextDocument* shown = text->document();
  const bool ours = shown->parent() == this;
  text->setDocument(_fresh_document());
  if (ours) {
    retired_.push_back(shown);
    _schedule_steps();
  }
  paragraph_tags_.clear();
  trailing_tags_.clear();
  drawing_tags_.clear();
  placeholder_range_.reset();
  marker_paragraph_.clear();
  block_of_paragraph_.clear();
  drawn_ = 0;
}

void PreviewPane::show_document(core::SharedModel styles, CandidatesByParagraph candidates_by_para,
                                BlocksBefore blocks, std::size_t total) {
  blocks_ = std::move(blocks);
  _cancel_pending_render();
  (void)total;  // the whole model is at hand: every paragraph can be shown
  total_ = styles.size();
  styles_ = std::move(styles);
  candidates_by_para_ = std::move(candidates_by_para);
  _open_sheet(0);
}

void PreviewPane::show_from(int first) { _open_sheet(first); }

void PreviewPane::_open_sheet(int first) {
  const int total = static_cast<int>(styles_.size());
  // The last stretch may be shorter: a jump near the end draws only what leads up to it.
  sheet_first_ = std::clamp(first, 0, std::max(0, total - 1));
  sheet_end_ = std::min(total, sheet_first_ + sheet_size_);
  _cancel_pending_render();
  moving_ = true;
  // A stretch of more than one step needs the scroll bar: it stays while the page is filled
  // again, as one that went with the old text and came back with the new would narrow the page
  // after the first step and lay that step out twice.
  const Qt::ScrollBarPolicy policy = text->verticalScrollBarPolicy();
  if (sheet_end_ - sheet_first_ > RENDER_CHUNK) text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _clear_text();
  _set_counter(total_);
  _render_chunk(sheet_first_);
  text->setVerticalScrollBarPolicy(policy);
  moving_ = false;
}

int PreviewPane::_sheet_start_for(int pi) const {
  const int total = static_cast<int>(styles_.size());
  if (total <= sheet_size_) return 0;
  // A little before it, so that what leads up to it can be read too.
  // One drawing step reaches it and the screenful after it; the steps that follow draw the rest.
  return std::max(0, pi - std::min(SHEET_LEAD, sheet_size_ / 4));
}

void PreviewPane::_draw_through(int pi) {
  while (sheet_first_ + drawn_ <= pi && more_to_draw_) _render_chunk(next_start_);
}

bool PreviewPane::at_document_start() const { return sheet_first_ == 0 && scrollbar->value() <= scrollbar->minimum(); }

bool PreviewPane::at_document_end() const {
  return sheet_end_ == static_cast<int>(styles_.size()) && !more_to_draw_ &&
         scrollbar->value() >= scrollbar->maximum();
}

void PreviewPane::_check_sheet_edge() {
  if (scrollbar->value() >= scrollbar->maximum()) {
    step_sheet(true);
  } else if (scrollbar->value() <= scrollbar->minimum()) {
    step_sheet(false);
  }
}

bool PreviewPane::step_sheet(bool forward) {
  if (moving_ || more_to_draw_ || static_cast<int>(styles_.size()) <= sheet_size_) return false;
  const auto [top, within] = top_paragraph();
  if (top < 0) return false;
  int first = -1;
  if (forward && sheet_end_ < static_cast<int>(styles_.size())) {
    first = _sheet_start_for(top);
    // A stretch that fits in the view whole: on past it.
    if (first <= sheet_first_) first = sheet_end_;
  } else if (!forward && sheet_first_ > 0) {
    // Going back, more room before the paragraph at the top; it is drawn at once, so not too much.
    first = std::max(0, top - std::min(RENDER_CHUNK - SHEET_LEAD, sheet_size_ / 2));
  }
  if (first < 0 || first == sheet_first_) return false;
  _open_sheet(first);
  moving_ = true;
  _draw_through(top);
  scroll_to_paragraph(std::clamp(top, sheet_first_, sheet_end_ - 1), top >= sheet_first_ && top < sheet_end_ ? within : 0.0);
  moving_ = false;
  last_scroll_value_ = scrollbar->value();
  if (on_sheet_moved) on_sheet_moved();
  return true;
}

void PreviewPane::redraw_keeping_place(core::SharedModel styles,
                                       CandidatesByParagraph candidates_by_para, BlocksBefore blocks,
                                       std::size_t total) {
  const auto [top, within] = top_paragraph();
  const bool at_start = at_document_start();
  const int first = sheet_first_;
  blocks_ = std::move(blocks);
  _cancel_pending_render();
  (void)total;
  total_ = styles.size();
  styles_ = std::move(styles);
  candidates_by_para_ = std::move(candidates_by_para);
  const int shown = static_cast<int>(styles_.size());
  if (top < 0 || at_start || shown == 0) {
    _open_sheet(0);
    return;
  }
  const int anchor = std::min(top, shown - 1);
  // The same stretch while it still holds that paragraph, so that the page looks as it did.
  _open_sheet(anchor >= first && anchor < first + sheet_size_ ? first : _sheet_start_for(anchor));
  // Draw at once as far as the view needs, so that it can be put back where it was.
  _draw_through(std::min(shown - 1, anchor + RENDER_CHUNK - 1));
  scroll_to_paragraph(anchor, within);
}

void PreviewPane::redraw_markers(CandidatesByParagraph candidates_by_para) {
  redraw_keeping_place(std::move(styles_), std::move(candidates_by_para), std::move(blocks_), total_);
}

std::pair<int, double> PreviewPane::top_paragraph() const {
  if (block_of_paragraph_.empty()) return {-1, 0.0};
  auto* layout = text->document()->documentLayout();
  const int y = scrollbar->value();
  // The last paragraph whose block starts at or above the view's top.
  int lo = 0;
  int hi = static_cast<int>(block_of_paragraph_.size()) - 1;
  auto top_of = [&](int pi) {
    return layout->blockBoundingRect(text->document()->findBlockByNumber(block_of_paragraph_[pi]));
  };
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (top_of(mid).top() <= y) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  const QRectF rect = top_of(lo);
  const double within = rect.height() > 0 ? std::clamp((y - rect.top()) / rect.height(), 0.0, 1.0) : 0.0;
  return {lo + sheet_first_, within};
}

bool PreviewPane::scroll_to_paragraph(int pi, double within) {
  if (pi < 0 || pi >= static_cast<int>(styles_.size())) return false;
  if (pi < sheet_first_ || pi >= sheet_end_) {
    // Another stretch of the document: opened there, drawn as far as that paragraph.
    _open_sheet(_sheet_start_for(pi));
    _draw_through(pi);
  }
  const int li = _local(pi);
  if (li < 0 || li >= static_cast<int>(block_of_paragraph_.size())) return false;
  const QRectF rect = text->document()->documentLayout()->blockBoundingRect(
      text->document()->findBlockByNumber(block_of_paragraph_[static_cast<std::size_t>(li)]));
  scrollbar->setValue(static_cast<int>(std::lround(rect.top() + within * rect.height())));
  return true;
}

// Selects the nearest marker in the given direction and scrolls it into view. Only drawn
// paragraphs take part. On false, selection and focus are as before, and the caller can pass the
// focus on.
bool PreviewPane::_focus_marker(bool next, int from) {
  std::vector<std::pair<int, int>> markers;
  for (std::size_t pi = 0; pi < paragraph_tags_.size(); ++pi) {
    for (const Tag& t : paragraph_tags_[pi]) {
      if (t.kind == Tag::MARKER) markers.push_back(_tag_position(t, block_of_paragraph_[pi]));
    }
  }
  if (markers.empty()) return false;
  std::sort(markers.begin(), markers.end());
  // From the focused marker; else from what the reader sees: the top of the view going
  // forward, its bottom going back.
  const QTextCursor current = text->textCursor();
  // With markers at 10 and 30 and the one at 10 selected, Tab must go to 30, so an equal position
  // does not count. With an explicit `from` of 10, or with no selection, the marker at 10 itself
  // qualifies.
  const bool inclusive = from >= 0 || !current.hasSelection();
  int at = from;
  if (at < 0 && current.hasSelection()) at = current.selectionStart();
  if (at < 0) {
    const QRect view = text->viewport()->rect();
    // The extra 1 going back lets the strict comparison below accept a marker that starts right at
    // the view's last position.
    at = next ? text->cursorForPosition(view.topLeft()).position()
              : text->cursorForPosition(view.bottomRight()).position() + 1;
  }
  const std::pair<int, int>* target = nullptr;
  if (next) {
    for (const auto& m : markers) {
      if (m.first > at || (inclusive && m.first == at)) {
        target = &m;
        break;
      }
    }
  } else {
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
      if (it->first < at) {
        target = &*it;
        break;
      }
    }
  }
  if (!target) return false;
  QTextCursor c(text->document());
  c.setPosition(target->first);
  // The anchor stays at the start and the cursor ends behind the marker; keyPressEvent depends on
  // this to read the marker's format.
  c.setPosition(target->second, QTextCursor::KeepAnchor);
  text->setTextCursor(c);
  text->ensureCursorVisible();
  return true;
}

void PreviewPane::show_placeholder(const QString& message) {
  _cancel_pending_render();
  styles_.clear();
  total_ = 0;
  sheet_first_ = 0;
  sheet_end_ = 0;
  candidates_by_para_.clear();
  blocks_.clear();
  counter_label_->setText(QString());
  _show_placeholder(message);
}

void PreviewPane::_show_placeholder(const QString& message) {
  _clear_text();
  QTextCursor cursor(text->document());
  QTextBlockFormat block;
  block.setAlignment(Qt::AlignHCenter);
  block.setTopMargin(80);
  QTextCharFormat format;
  format.setForeground(QColor("#9aa0a6"));
  QFont font(default_family_, _scaled(core::DEFAULT_FONT_SIZE));
  font.setItalic(true);
  format.setFont(font);
  const QStringList lines = message.split('\n');
  const int start = cursor.position();
  for (int i = 0; i < lines.size(); ++i) {
    // The cleared document already has one empty block, which takes the first line; each further
    // line opens its own.
    if (i == 0) {
      cursor.setBlockFormat(block);
    } else {
      cursor.insertBlock(block);
    }
    cursor.insertText(lines[i], format);
  }
  placeholder_range_ = {start, cursor.position()};
}

void PreviewPane::set_zoom(int percent) {
  const int value = std::clamp(percent, 50, 200);
  if (value == zoom_percent_) return;
  zoom_percent_ = value;
  text->setFont(QFont(default_family_, _scaled(core::DEFAULT_FONT_SIZE)));
  _cancel_pending_render();
  if (!styles_.empty()) {
    _open_sheet(sheet_first_);
  } else {
    _show_placeholder(PLACEHOLDER_DEFAULT);
  }
}

bool PreviewPane::scroll_to_paragraph(int pi) {
  if (pi < 0 || static_cast<std::size_t>(pi) >= styles_.size()) return false;
  // Far past what is drawn of a long document: a stretch of its own, so that only a little
  // is drawn before the jump.
  const bool far = static_cast<int>(styles_.size()) > sheet_size_ && pi >= sheet_first_ + drawn_ + 4 * RENDER_CHUNK;
  if (pi < sheet_first_ || pi >= sheet_end_ || far) _open_sheet(_sheet_start_for(pi));
  _draw_through(pi);
  const auto [start, end] = tag_range(QString("p%1-%2").arg(pi).arg(side_));
  if (start < 0) return false;
  const QTextBlock block = text->document()->findBlock(start);
  const qreal top = text->document()->documentLayout()->blockBoundingRect(block).top();
  scrollbar->setValue(static_cast<int>(top));
  return true;
}

bool PreviewPane::highlight_paragraph(int pi) {
  const auto [start, end] = tag_range(QString("p%1-%2").arg(pi).arg(side_));
  if (start < 0) {
    text->setExtraSelections({});
    return false;
  }
  // An extra selection: it marks the paragraph without touching the drawn text or its ranges.
  QTextEdit::ExtraSelection mark;
  mark.cursor = QTextCursor(text->document());
  mark.cursor.setPosition(start);
  mark.cursor.setPosition(std::max(start, end), QTextCursor::KeepAnchor);
  mark.format.setBackground(QColor(JUMP_HIGHLIGHT_BG));
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  text->setExtraSelections({mark});
  return true;
}

int PreviewPane::highlighted_paragraph() const {
  const auto marks = text->extraSelections();
  if (marks.isEmpty()) return -1;
  const QTextBlock block = text->document()->findBlock(marks.front().cursor.selectionStart());
  for (std::size_t li = 0; li < block_of_paragraph_.size(); ++li) {
    if (block_of_paragraph_[li] == block.blockNumber()) return static_cast<int>(li) + sheet_first_;
  }
  return -1;
}

void PreviewPane::_render_chunk(int start) {
  // Drawn at once or as the timer's step, it is this turn's: the other page's step waits.
  DrawingTurns::shared().spend();
  const int total = static_cast<int>(styles_.size());
  const int end = std::min(start + RENDER_CHUNK, sheet_end_);
  // One edit block per step: the document lays out once, not after every insertion.
  QTextCursor cursor(text->document());
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  // Each item is written into the empty last block, which then gets a successor.
  const auto next_block = [&] {
    QTextBlockFormat plain;
    plain.setTopMargin(1);
    plain.setBottomMargin(2);
    cursor.insertBlock(plain, QTextCharFormat());
  };
  for (int pi = start; pi < end; ++pi) {
    const auto li = static_cast<std::size_t>(_local(pi));
    _render_blocks(cursor, pi, {}, next_block);
    if (block_of_paragraph_.size() <= li) block_of_paragraph_.resize(li + 1, -1);
    if (paragraph_tags_.size() <= li) paragraph_tags_.resize(li + 1);
    block_of_paragraph_[li] = cursor.blockNumber();
    _render_item(cursor, pi);
    paragraph_tags_[li] = _take_tags(cursor.blockNumber(), pi);
    next_block();
    drawn_ = static_cast<int>(li) + 1;
  }
  if (end == total) {
    for (auto it = blocks_.lower_bound(total); it != blocks_.end(); ++it) _render_blocks(cursor, it->first, {}, next_block);
    for (Tag& t : _take_tags(text->document()->blockCount() - 1, -1)) trailing_tags_.push_back(std::move(t));
  }
  cursor.endEditBlock();
  more_to_draw_ = end < sheet_end_;
  if (more_to_draw_) {
    next_start_ = end;
  } else {
    clamps_.flush();
  }
  _schedule_steps();
  (void)total;
}

void PreviewPane::_schedule_edge_check() {
  if (!edge_timer_.isActive()) edge_timer_.start();
}

void PreviewPane::_set_counter(std::size_t total) {
  if (total > static_cast<std::size_t>(sheet_size_)) {
    // Which stretch the page holds; scrolling past its ends moves on.
    counter_label_->setText(QString("%1 段落（%2〜%3 段落目を表示）").arg(total).arg(sheet_first_ + 1).arg(sheet_end_));
  } else {
    counter_label_->setText(QString("%1 段落").arg(total));
  }
}

// Works with its own cursor, so the drawing cursor stays behind the markers. Merging sets the
// background alone and leaves font and text colour as they were.
void PreviewPane::_apply_highlight(int start, int end, const QString& color) {
  QTextCursor cursor(text->document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  QTextCharFormat tint;
  tint.setBackground(QColor(color));
  cursor.mergeCharFormat(tint);
  _add_tag(Tag(Tag::HIGHLIGHT), start, end);
}

QString PreviewPane::marker_message(const QString& id) const {
  // Made when asked: a long contract has far more markers than anyone hovers over.
  const int pi = marker_paragraph_.value(id, -1);
  const auto it = candidates_by_para_.find(pi);
  if (it == candidates_by_para_.end()) return {};
  const std::string wanted = id.toStdString();
  for (const core::FormattingCandidate* c : it->second) {
    if (c->id == wanted) return qs(marker_tooltip(*c));
  }
  return {};
}

void PreviewPane::_on_anchor_hover(const QString& anchor, const QPoint& global) {
  if (!tooltip_) return;
  const QString message = anchor.isEmpty() ? QString() : marker_message(anchor);
  if (message.isEmpty()) {
    tooltip_->_hide();
    return;
  }
  tooltip_->_move(global, message);
}

}  // namespace pactline::ui
