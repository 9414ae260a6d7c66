#include "app/ui/preview_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/ui/preview_markers.h"
#include "app/ui/text_tooltip.h"
#include "app/ui/widgets_kit.h"
#include "app/utils/logger.h"

namespace pactline::ui {

namespace {

constexpr int FALLBACK_MAX_CHARS = 5000;

// The paragraph position in a positional tag name ("p12-left", "p12-left-fb", "hl-12-left",
// "block-12-0-left"): where its digits start and how many there are; {-1, 0} for other tags.
std::pair<int, int> position_digits(const QString& tag) {
  int at = -1;
  if (tag.startsWith(QLatin1String("hl-"))) {
    at = 3;
  } else if (tag.startsWith(QLatin1String("block-"))) {
    at = 6;
  } else if (tag.size() > 1 && tag[0] == QLatin1Char('p') && tag[1].isDigit()) {
    at = 1;
  }
  if (at < 0) return {-1, 0};
  int n = 0;
  while (at + n < tag.size() && tag[at + n].isDigit()) ++n;
  return n == 0 ? std::pair<int, int>{-1, 0} : std::pair<int, int>{at, n};
}


// The grey desk: places the sheet and its shadow relative to its own size.
class Desk final : public QWidget {
 public:
  explicit Desk(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(PAPER_AREA_BG));
    setPalette(pal);
    shadow = new QWidget(this);
    shadow->setAutoFillBackground(true);
    QPalette sp = shadow->palette();
    sp.setColor(QPalette::Window, QColor(PAGE_SHADOW_COLOR));
    shadow->setPalette(sp);
    sheet = new QFrame(this);
    sheet->setObjectName("sheet");
    sheet->setStyleSheet(QString("QFrame#sheet { background: %1; border: 1px solid %2; }").arg(PAGE_BG, PAGE_BORDER));
  }
  QWidget* shadow;
  QFrame* sheet;

 protected:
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

// Text-wrapping breaks stay inside the paragraph's block.
QString block_text(const std::string& s) {
  QString t = qs(s);
  t.replace(QChar('\n'), QChar(0x2028));
  return t;
}

}  // namespace

namespace {

bool contains_any(const QString& name, std::initializer_list<const char*> parts) {
  for (const char* part : parts) {
    if (name.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) return true;
  }
  return false;
}

QString first_installed(const QStringList& installed, std::initializer_list<const char*> families) {
  for (const char* family : families) {
    if (installed.contains(QString::fromUtf8(family))) return QString::fromUtf8(family);
  }
  return {};
}

// Marker labels are short: a break inside one ("●フォ|ント") makes it unreadable.
QString unbreakable(const QString& label) {
  QString out;
  for (int i = 0; i < label.size(); ++i) {
    if (i > 0 && !label[i].isLowSurrogate()) out += QChar(0x2060);  // word joiner
    out += label[i];
  }
  return out;
}

QString cjk_sans_family(const QStringList& installed) {
  return first_installed(installed, {"Yu Gothic", "游ゴシック", "Meiryo", "メイリオ", "MS Gothic", "ＭＳ ゴシック",
                                     "Hiragino Sans", "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP",
                                     "IPAexGothic", "IPAGothic", "TakaoGothic", "VL Gothic"});
}

}  // namespace

QString _display_family(const QString& requested, const QString& default_family) {
  static const QStringList installed = QFontDatabase::families();
  if (requested == default_family || installed.contains(requested)) return requested;
  // Contracts pair a Latin face (Century) with a Japanese one; a paragraph drawn in a
  // missing face of either kind would get its kana and kanji from a fallback family.
  const bool serif = contains_any(requested, {"明朝", "mincho", "みんちょう", "century", "times", "serif", "georgia",
                                              "garamond", "cambria", "palatino", "book antiqua"});
  const QString sans_family = cjk_sans_family(installed);
  if (serif) {
    const QString serif_family = first_installed(
        installed, {"Yu Mincho", "游明朝", "MS Mincho", "ＭＳ 明朝", "Hiragino Mincho ProN", "Noto Serif CJK JP",
                    "Noto Serif JP", "Source Han Serif JP", "IPAexMincho", "IPAMincho", "TakaoMincho"});
    // Without a CJK serif face, one sans face still beats a mix of two.
    if (!serif_family.isEmpty()) return serif_family;
  }
  return sans_family.isEmpty() ? default_family : sans_family;
}

QString _resolve_default_family() {
  const QStringList installed = QFontDatabase::families();
  for (const char* family : core::PREFERRED_FONT_FAMILIES) {
    if (installed.contains(QString::fromUtf8(family))) return QString::fromUtf8(family);
  }
  // The toolkit's UI font may lack Japanese (DejaVu Sans on Linux), and then each
  // line mixes two faces: an installed Japanese sans face comes first.
  const QString japanese = cjk_sans_family(installed);
  return japanese.isEmpty() ? QApplication::font().family() : japanese;
}

void PageTextEdit::mousePressEvent(QMouseEvent* event) {
  const QString anchor = anchorAt(event->position().toPoint());
  if (!anchor.isEmpty() && on_anchor_click) {
    // The click is the marker's: no caret, no selection.
    on_anchor_click(anchor);
    event->accept();
    return;
  }
  QTextEdit::mousePressEvent(event);
}

void PageTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click on a marker selects nothing and toggles nothing more.
  if (!anchorAt(event->position().toPoint()).isEmpty() && on_anchor_click) {
    event->accept();
    return;
  }
  QTextEdit::mouseDoubleClickEvent(event);
}

void PageTextEdit::keyPressEvent(QKeyEvent* event) {
  const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Space;
  if (activate && on_anchor_click && textCursor().hasSelection()) {
    const QString anchor = textCursor().charFormat().anchorHref();
    if (!anchor.isEmpty()) {
      const int position = textCursor().selectionStart();
      on_anchor_click(anchor);
      // The redraw replaced the text: focus the marker again at its new place.
      QTextCursor c(document());
      c.setPosition(position);
      setTextCursor(c);
      if (on_focus_marker) on_focus_marker(true, position);
      event->accept();
      return;
    }
  }
  // The page is one stop of the Tab chain: the arrow keys move from marker to marker.
  const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
  const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
  if ((forward || back) && event->modifiers() == Qt::NoModifier && on_focus_marker && on_focus_marker(forward, -1)) {
    event->accept();
    return;
  }
  if (event->modifiers() == Qt::ControlModifier && on_document_edge &&
      (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    on_document_edge(event->key() == Qt::Key_End);
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

bool PageTextEdit::focusNextPrevChild(bool next) {
  // Tab leaves the page for the next control; a read-only text area would otherwise keep it.
  return QWidget::focusNextPrevChild(next);
}

void PageTextEdit::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (!hasFocus()) return;
  // The page shows that it has the keyboard: a frame inside the sheet's edge.
  QPainter painter(viewport());
  painter.setPen(QPen(QColor(FOCUS_FRAME_COLOR), 2));
  painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

void PageTextEdit::mouseMoveEvent(QMouseEvent* event) {
  const QString anchor = anchorAt(event->position().toPoint());
  viewport()->setCursor(!anchor.isEmpty() && on_anchor_click ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (on_anchor_hover) on_anchor_hover(anchor, event->globalPosition().toPoint());
  QTextEdit::mouseMoveEvent(event);
}

void PageTextEdit::leaveEvent(QEvent* event) {
  viewport()->setCursor(Qt::ArrowCursor);
  if (on_anchor_hover) on_anchor_hover(QString(), QPoint());
  QTextEdit::leaveEvent(event);
}

PreviewPane::PreviewPane(QWidget* parent, const QString& title, const QString& side, ToggleCallback on_toggle,
                         int zoom_percent)
    : QFrame(parent), side_(side), on_toggle_(std::move(on_toggle)), zoom_percent_(std::clamp(zoom_percent, 50, 200)) {
  render_timer_.setSingleShot(true);
  render_timer_.setInterval(0);
  QObject::connect(&render_timer_, &QTimer::timeout, this, [this] { _render_chunk(next_start_); });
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

QString PreviewPane::_tag_name(const Tag& tag, int pi) const {
  switch (tag.kind) {
    case Tag::PARAGRAPH:
      return QString("p%1-%2").arg(pi).arg(side_);
    case Tag::FALLBACK:
      return QString("p%1-%2-fb").arg(pi).arg(side_);
    case Tag::HIGHLIGHT:
      return QString("hl-%1-%2").arg(pi).arg(side_);
    case Tag::BLOCK:
      return QString("block-%1-%2-%3").arg(pi < 0 ? tag.before : pi).arg(tag.k).arg(side_);
    case Tag::MARKER:
      return QString("cand-%1-%2").arg(tag.id, side_);
  }
  return {};
}

std::pair<int, int> PreviewPane::_tag_position(const Tag& tag, int base) const {
  const int at = text->document()->findBlockByNumber(base + tag.block).position();
  return {at + tag.start, at + tag.end};
}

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

const PreviewPane::Tag* PreviewPane::_find_tag(const QString& name, int& base) const {
  const QString suffix = "-" + side_;
  int pi = -1;
  if (name.startsWith(QLatin1String("cand-")) && name.endsWith(suffix)) {
    pi = marker_paragraph_.value(name.mid(5, name.size() - 5 - suffix.size()), -1);
  } else {
    const auto [at, n] = position_digits(name);
    if (at >= 0) pi = name.mid(at, n).toInt();
  }
  const int li = _local(pi);
  if (pi >= 0 && li >= 0 && static_cast<std::size_t>(li) < paragraph_tags_.size()) {
    for (const Tag& t : paragraph_tags_[static_cast<std::size_t>(li)]) {
      if (_tag_name(t, pi) != name) continue;
      base = block_of_paragraph_[static_cast<std::size_t>(li)];
      return &t;
    }
  }
  for (const Tag& t : trailing_tags_) {
    if (_tag_name(t, -1) != name) continue;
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

void PreviewPane::_cancel_pending_render() { render_timer_.stop(); }

void PreviewPane::_clear_text() {
  if (tooltip_) tooltip_->_hide();
  if (!clamps_.empty()) clamps_.flush();
  text->setExtraSelections({});
  text->clear();
  paragraph_tags_.clear();
  trailing_tags_.clear();
  drawing_tags_.clear();
  placeholder_range_.reset();
  marker_paragraph_.clear();
  block_of_paragraph_.clear();
  drawn_ = 0;
}

void PreviewPane::show_document(std::vector<core::ParagraphStyle> styles, CandidatesByParagraph candidates_by_para,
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
  _clear_text();
  _set_counter(total_);
  _render_chunk(sheet_first_);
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
  while (sheet_first_ + drawn_ <= pi && render_timer_.isActive()) {
    render_timer_.stop();
    _render_chunk(next_start_);
  }
}

bool PreviewPane::at_document_start() const { return sheet_first_ == 0 && scrollbar->value() <= scrollbar->minimum(); }

bool PreviewPane::at_document_end() const {
  return sheet_end_ == static_cast<int>(styles_.size()) && !render_timer_.isActive() &&
         scrollbar->value() >= scrollbar->maximum();
}

void PreviewPane::_check_sheet_edge() {
  edge_check_pending_ = false;
  if (scrollbar->value() >= scrollbar->maximum()) {
    step_sheet(true);
  } else if (scrollbar->value() <= scrollbar->minimum()) {
    step_sheet(false);
  }
}

bool PreviewPane::step_sheet(bool forward) {
  if (moving_ || render_timer_.isActive() || static_cast<int>(styles_.size()) <= sheet_size_) return false;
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

void PreviewPane::redraw_keeping_place(std::vector<core::ParagraphStyle> styles,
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
  const bool inclusive = from >= 0 || !current.hasSelection();
  int at = from;
  if (at < 0 && current.hasSelection()) at = current.selectionStart();
  if (at < 0) {
    const QRect view = text->viewport()->rect();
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
  if (end < sheet_end_) {
    next_start_ = end;
    render_timer_.start();
  } else {
    clamps_.flush();
  }
  (void)total;
}

void PreviewPane::_schedule_edge_check() {
  if (edge_check_pending_) return;
  edge_check_pending_ = true;
  QTimer::singleShot(0, this, [this] { _check_sheet_edge(); });
}

void PreviewPane::_render_item(QTextCursor& cursor, int pi) {
  const std::size_t tags_before = drawing_tags_.size();
  try {
    _render_paragraph(cursor, pi, styles_[static_cast<std::size_t>(pi)]);
  } catch (const std::exception& e) {
    // What the failed attempt named goes with its text.
    drawing_tags_.erase(drawing_tags_.begin() + static_cast<std::ptrdiff_t>(tags_before), drawing_tags_.end());
    logging::get_logger().warn("preview render fallback: paragraph={} error={}('{}')", pi, typeid(e).name(), e.what());
    // What the failed attempt wrote goes; the block itself stays for the fallback.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    try {
      _render_paragraph_fallback(cursor, pi, styles_[static_cast<std::size_t>(pi)]);
    } catch (...) {
      logging::log_error_with_details("preview render fallback failed: paragraph=" + std::to_string(pi),
                                      std::current_exception());
    }
  }
}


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
  if (render_timer_.isActive()) next_start_ += count_shift;
  return true;
}

void PreviewPane::_set_counter(std::size_t total) {
  if (total > static_cast<std::size_t>(sheet_size_)) {
    // Which stretch the page holds; scrolling past its ends moves on.
    counter_label_->setText(QString("%1 段落（%2〜%3 段落目を表示）").arg(total).arg(sheet_first_ + 1).arg(sheet_end_));
  } else {
    counter_label_->setText(QString("%1 段落").arg(total));
  }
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
  if (!render_timer_.isActive()) clamps_.flush();
  if (top >= 0 && !at_start) scroll_to_paragraph(top, within);
}

void PreviewPane::replace_paragraphs(const std::vector<core::ParagraphStyle>& model, int first, int removed,
                                     int inserted, BlocksBefore blocks) {
  const int total_old = static_cast<int>(styles_.size());
  const int total_new = static_cast<int>(model.size());
  const int shift = inserted - removed;
  const auto lines_at = [](const BlocksBefore& map, int key) {
    const auto it = map.find(key);
    return it == map.end() ? std::vector<QString>() : it->second;
  };
  const auto full = [&](BlocksBefore all_blocks) {
    redraw_keeping_place(std::vector<core::ParagraphStyle>(model), std::move(candidates_by_para_),
                         std::move(all_blocks));
  };
  if (styles_.empty() || first < 0 || removed < 0 || inserted < 0 || first + removed > total_old ||
      total_old + shift != total_new) {
    full(std::move(blocks));
    return;
  }
  const int a = sheet_first_;
  const int b = sheet_end_;
  const bool last_stretch = b == total_old;
  const auto replace_in_model = [&] {
    styles_.erase(styles_.begin() + first, styles_.begin() + first + removed);
    styles_.insert(styles_.begin() + first, model.begin() + first, model.begin() + first + inserted);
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
    if (render_timer_.isActive()) next_start_ += shift;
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
  const bool was_pending = render_timer_.isActive();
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
  if (!render_timer_.isActive()) clamps_.flush();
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

void PreviewPane::_render_blocks(QTextCursor& cursor, int before, const std::function<void()>& begin_item,
                                 const std::function<void()>& end_item) {
  const auto it = blocks_.find(before);
  if (it == blocks_.end()) return;
  int k = 0;
  for (const QString& line : it->second) {
    if (begin_item) begin_item();
    QTextBlockFormat block;
    block.setTopMargin(4);
    block.setBottomMargin(6);
    block.setBackground(QColor(PROTECTED_BG));
    block.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(block);
    QTextCharFormat format;
    QFont font(default_family_, _scaled(9));
    format.setFont(font);
    format.setForeground(QColor("#6b7078"));
    const int start = cursor.position();
    cursor.insertText(line, format);
    _add_tag(Tag(Tag::BLOCK, before, k++), start, cursor.position());
    if (end_item) end_item();
  }
}

void PreviewPane::_render_paragraph(QTextCursor& cursor, int pi, const core::ParagraphStyle& ps) {
  const core::ParagraphDisplay d =
      core::_compute_paragraph_style(pi, ps, zoom_percent_, default_family_.toStdString(), &clamps_);

  QTextBlockFormat block;
  block.setLeftMargin(d.indent_px);
  block.setTextIndent(0);
  block.setTopMargin(2);
  block.setBottomMargin(2 + d.spacing_extra);
  if (d.exact_line_px > 0) block.setLineHeight(d.exact_line_px, QTextBlockFormat::FixedHeight);
  if (ps.alignment == "center") {
    block.setAlignment(Qt::AlignHCenter);
  } else if (ps.alignment == "right" || ps.alignment == "end") {
    block.setAlignment(Qt::AlignRight);
  }
  cursor.setBlockFormat(block);

  QTextCharFormat format;
  QFont font(_display_family(qs(d.font_family), default_family_), d.font_size);
  font.setBold(d.weight == "bold");
  format.setFont(font);
  format.setForeground(QColor("#1f1f1f"));
  const int start = cursor.position();
  if (ps.text.empty()) {
    QTextCharFormat empty = format;
    empty.setForeground(QColor("#b8b8b8"));
    font.setItalic(true);
    empty.setFont(font);
    cursor.insertText(PLACEHOLDER_EMPTY, empty);
  } else if (ps.runs.size() <= 1 && d.bold_bytes > 0 && d.bold_bytes < ps.text.size()) {
    // A heading bold ahead of its first clause: the clause is drawn as it stays, not bold.
    cursor.insertText(block_text(ps.text.substr(0, d.bold_bytes)), format);
    QTextCharFormat rest = format;
    QFont regular = font;
    regular.setBold(false);
    rest.setFont(regular);
    cursor.insertText(block_text(ps.text.substr(d.bold_bytes)), rest);
  } else if (ps.runs.size() <= 1) {
    cursor.insertText(block_text(ps.text), format);
  } else {
    _insert_runs(cursor, ps, d, format);
  }
  const int end = cursor.position();
  _add_tag(Tag(Tag::PARAGRAPH), start, end);

  if (side_ == "left") {
    const auto it = candidates_by_para_.find(pi);
    if (it != candidates_by_para_.end() && !it->second.empty()) {
      _render_markers(cursor, it->second);
      _apply_highlight(start, end, qs(left_tint(it->second)));
    }
  } else if (!ps.modification_types.empty()) {
    _apply_highlight(start, end, qs(right_tint(ps)));
  }
}

void PreviewPane::_insert_runs(QTextCursor& cursor, const core::ParagraphStyle& ps, const core::ParagraphDisplay& d,
                               const QTextCharFormat& paragraph_format) {
  // Each run in its own font, size and weight; text between runs (a hyperlink's) in the paragraph's.
  const std::string_view text = ps.text;
  std::size_t at = 0;
  for (const core::RunStyle& run : ps.runs) {
    if (run.text.empty()) continue;
    const std::size_t found = text.find(run.text, at);
    if (found == std::string_view::npos) continue;
    if (found > at) cursor.insertText(block_text(std::string(text.substr(at, found - at))), paragraph_format);
    const core::RunDisplay r = core::_compute_run_style(run, d, zoom_percent_, default_family_.toStdString());
    QTextCharFormat format = paragraph_format;
    QFont font(_display_family(qs(r.font_family), default_family_), r.font_size);
    font.setBold(r.bold);
    format.setFont(font);
    cursor.insertText(block_text(run.text), format);
    at = found + run.text.size();
  }
  if (at < text.size()) cursor.insertText(block_text(std::string(text.substr(at))), paragraph_format);
}

void PreviewPane::_render_paragraph_fallback(QTextCursor& cursor, int /*pi*/, const core::ParagraphStyle& ps) {
  QTextBlockFormat block;
  block.setLeftMargin(0);
  block.setTopMargin(2);
  block.setBottomMargin(2);
  cursor.setBlockFormat(block);
  QTextCharFormat format;
  format.setFont(QFont(default_family_, _scaled(core::DEFAULT_FONT_SIZE)));
  QString shown = ps.text.empty() ? QString(PLACEHOLDER_EMPTY) : block_text(ps.text);
  if (shown.size() > FALLBACK_MAX_CHARS) shown = shown.left(FALLBACK_MAX_CHARS) + " …(表示省略)";
  const int start = cursor.position();
  cursor.insertText(shown, format);
  _add_tag(Tag(Tag::FALLBACK), start, cursor.position());
}

void PreviewPane::_render_markers(QTextCursor& cursor, const std::vector<const core::FormattingCandidate*>& cands) {
  const QTextCharFormat plain;
  cursor.insertText("   ", plain);
  QFont font(default_family_, _scaled(MARKER_FONT_SIZE));
  font.setBold(false);
  const auto ordered = marker_order(cands);
  const auto ordinals = marker_ordinals(ordered);
  for (std::size_t m = 0; m < ordered.size(); ++m) {
    const core::FormattingCandidate* c = ordered[m];
    const MarkerLook look = marker_look(*c, ordinals[m]);
    QTextCharFormat format;
    QFont marker_font = font;
    marker_font.setUnderline(look.underline);
    format.setFont(marker_font);
    format.setForeground(QColor(qs(look.color)));
    format.setFontUnderline(look.underline);
    format.setAnchor(true);
    format.setAnchorHref(qs(c->id));
    const int start = cursor.position();
    cursor.insertText(unbreakable(qs(look.text)), format);
    _add_tag(Tag(Tag::MARKER, 0, 0, qs(c->id)), start, cursor.position());
    cursor.insertText("  ", plain);
  }
}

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
