/*
 * Shows one frameless label at a time near the pointer. _move() is enough while the pointer
 * travels: it shifts the label while the message stays the same and rebuilds it through _show()
 * otherwise.
 */
#include "app/ui/text_tooltip.h"

#include <QLabel>

#include "app/ui/widgets_kit.h"

namespace pactline::ui {

namespace {
const QPoint OFFSET(14, 18);
}

void TextTooltip::_show(const QPoint& global_pos, const QString& message) {
  _hide();
  auto* tip = new QLabel(message, text_, Qt::ToolTip | Qt::FramelessWindowHint);
  tip->setAttribute(Qt::WA_DeleteOnClose);
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  tip->setStyleSheet(QString("QLabel { background: #fffdcb; color: #1f1f1f; border: 1px solid #1f1f1f;"
                             " padding: 6px 10px; font-family: '%1'; font-size: 9pt; }")
                         .arg(UI_FONT_FAMILY));
  tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tip->setWordWrap(true);
  tip->setMaximumWidth(360 + 22);  // wrap at 360 pixels of text, plus padding and border
  tip->adjustSize();
  tip->move(global_pos + OFFSET);
  tip->show();
  tip_ = tip;
  current_msg_ = message;
}

void TextTooltip::_move(const QPoint& global_pos, const QString& message) {
  // tip_ also turns null when the label is destroyed elsewhere, for instance along with its
  // parent.
  if (!tip_ || current_msg_ != message) {
    _show(global_pos, message);
    return;
  }
  tip_->move(global_pos + OFFSET);
}

void TextTooltip::_hide() {
  if (tip_) {
    // Closing also deletes the label, because of WA_DeleteOnClose. The deletion may come later, so
    // tip_ is cleared here by hand.
    tip_->close();
    tip_ = nullptr;
  }
  current_msg_.clear();
}

}  // namespace pactline::ui
