#pragma once

#include <QString>
#include <QTextEdit>

#include <functional>

namespace pactline::ui {

// The frame of the page that has the keyboard.
inline constexpr const char* FOCUS_FRAME_COLOR = "#1f6feb";

// The read-only text area of a page: marker clicks, hand pointer and tooltips.
class PageTextEdit final : public QTextEdit {
 public:
  explicit PageTextEdit(QWidget* parent) : QTextEdit(parent) {}
  std::function<void(const QString& anchor)> on_anchor_click;
  std::function<void(const QString& anchor, const QPoint& global)> on_anchor_hover;  // "" when over no marker
  // Moves the keyboard focus to the next (or previous) marker; false when there is none.
  // `from` >= 0: start there, that marker included.
  std::function<bool(bool next, int from)> on_focus_marker;
  // Ctrl+Home / Ctrl+End: the start (false) or the end (true) of the whole document.
  std::function<void(bool end)> on_document_edge;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override {
    QTextEdit::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QTextEdit::focusOutEvent(event);
    viewport()->update();
  }
};

}  // namespace pactline::ui
