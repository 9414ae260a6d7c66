#include "app/ui/page_text_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

namespace pactline::ui {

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

}  // namespace pactline::ui
