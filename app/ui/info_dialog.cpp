/*
 * Common base for the fixed-size modal dialogs: white background, close button and centring on the
 * master window. A derived class builds its own content, calling make_close_button() before it
 * uses close_button_.
 */
#include "app/ui/info_dialog.h"

#include <QPushButton>

#include <algorithm>

namespace pactline::ui {

QPoint centered_position(const QRect& master, const QSize& dialog) {
  // Floor division, as negative offsets must round down before the clamp.
  auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  // A 560 wide dialog on a 1000 wide master at x = 100 lands at 100 + 220 = 320. When the dialog
  // is 5 wider than the master, half(-5) gives -3, where plain division would give -2.
  const int x = master.x() + half(master.width() - dialog.width());
  const int y = master.y() + half(master.height() - dialog.height());
  return {std::max(0, x), std::max(0, y)};
}

InfoDialog::InfoDialog(QWidget* master, const QString& title, int width, int height) : QDialog(master) {
  setWindowTitle(title);
  setModal(true);
  // Fixed here so that size() is already right when _center_on_master() reads it before the dialog
  // is shown.
  setFixedSize(width, height);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor("#ffffff"));
  setPalette(pal);
}

QPushButton* InfoDialog::make_close_button() {
  close_button_ = new QPushButton("閉じる", this);
  // Lets Enter close the dialog.
  close_button_->setDefault(true);
  QObject::connect(close_button_, &QPushButton::clicked, this, [this] { accept(); });
  return close_button_;
}

void InfoDialog::_center_on_master(QWidget* master) {
  // Without a master the position is left to the toolkit and the window system.
  if (!master) return;
  const QRect frame = master->frameGeometry();
  move(centered_position(frame, size()));
}

}  // namespace pactline::ui
