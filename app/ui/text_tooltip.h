#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace pactline::ui {

// A plain tooltip window for marker ranges of one text area: shown at once,
// 14 pixels right of and 18 below the pointer, replaced when the message changes.
class TextTooltip {
 public:
  explicit TextTooltip(QWidget* text_widget) : text_(text_widget) {}
  ~TextTooltip() { _hide(); }

  void _show(const QPoint& global_pos, const QString& message);
  void _move(const QPoint& global_pos, const QString& message);
  void _hide();

  bool visible() const { return tip_ != nullptr; }
  QLabel* window() const { return tip_; }
  const QString& current_message() const { return current_msg_; }

 private:
  QWidget* text_;
  QPointer<QLabel> tip_;
  QString current_msg_;
};

}  // namespace pactline::ui
