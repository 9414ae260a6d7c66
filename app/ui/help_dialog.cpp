/*
 * Builds the how-to window from the HELP_STEPS table, one row for each step, and shows it modally.
 * The constructor fills the window before centring it on the master.
 */
#include "app/ui/help_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/widgets_kit.h"

namespace pactline::ui {

HelpDialog::HelpDialog(QWidget* master) : InfoDialog(master, "操作方法", 560, 400) {
  _build();
  _center_on_master(master);
}

void HelpDialog::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 22, 24, 22);
  outer->setSpacing(0);
  outer->addWidget(ui_label(this, "操作方法", on_white("#1a2942", 15, true)));
  outer->addSpacing(14);
  for (const auto& [number, body] : HELP_STEPS) {
    auto* row = new QHBoxLayout();
    auto* n = ui_label(this, QString::fromUtf8(number), on_white("#1a2942", 11, true));
    n->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Numbers up to two digits wide get the same column width, so the step texts start at one left
    // edge.
    n->setMinimumWidth(QFontMetrics(n->font()).horizontalAdvance("00"));
    auto* b = ui_label(this, QString::fromUtf8(body), on_white("#1f1f1f", 10));
    b->setWordWrap(true);
    // The layout margins leave 560 - 48 = 512 pixels, so 480 keeps 32 for the number and the gap.
    b->setMaximumWidth(480);
    row->addWidget(n, 0, Qt::AlignTop);
    row->addWidget(b, 1);
    outer->addLayout(row);
    outer->addSpacing(10);
  }
  outer->addSpacing(12);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  outer->addWidget(separator);
  outer->addSpacing(12);
  outer->addWidget(ui_label(this, "不明点は「このソフトについて」内の連絡先をご確認ください。", on_white("#666666", 9)));
  outer->addSpacing(12);
  outer->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(make_close_button());
  outer->addLayout(buttons);
  // Valid only after make_close_button() has created the button.
  close_button_->setFocus();
}

void show_help(QWidget* master) {
  // The dialog lives on the stack: exec() blocks until it is closed, and it is then destroyed
  // before its parent could delete it.
  HelpDialog dialog(master);
  dialog.exec();
}

}  // namespace pactline::ui
