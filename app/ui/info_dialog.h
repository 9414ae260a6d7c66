#pragma once

#include <QDialog>

#include "app/ui/widgets_kit.h"

class QPushButton;

namespace pactline::ui {

// The common frame of the help and about dialogs: white, fixed size, modal,
// Escape closes, centred on the owner but never at a negative position.
class InfoDialog : public QDialog {
 public:
  InfoDialog(QWidget* master, const QString& title, int width, int height);
  void _center_on_master(QWidget* master);
  QPushButton* close_button() const { return close_button_; }

 protected:
  QPushButton* make_close_button();
  QPushButton* close_button_ = nullptr;
};

// The look of a label of these dialogs, on their white background.
inline TextLook on_white(const char* color, int points, bool bold = false, bool italic = false) {
  return {.points = points, .bold = bold, .italic = italic, .color = color, .background = "#ffffff"};
}

// The top-left corner that centres a box on its owner, clamped to 0.
QPoint centered_position(const QRect& master, const QSize& dialog);

}  // namespace pactline::ui
