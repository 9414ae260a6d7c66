/*
 * Lays out the help window from top to bottom: title, numbered steps, a scrolling read-only text,
 * a note about the log and the close button. The texts of the steps and details come from the
 * header's constants, so wording changes need no change here.
 */
#include "app/ui/help_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/widgets_kit.h"

namespace pactline::ui {

HelpDialog::HelpDialog(QWidget* master) : InfoDialog(master, "操作方法", 560, 640) {
  // The contents are built before the window is centred on its owner.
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
    // Two digits' width in the label's own font is the least each number gets, so the step texts
    // start at the same x.
    n->setMinimumWidth(QFontMetrics(n->font()).horizontalAdvance("00"));
    auto* b = ui_label(this, QString::fromUtf8(body), on_white("#1f1f1f", 10));
    b->setWordWrap(true);
    // Of the 560 width, the two 24 margins leave 512 for number, gap and text.
    b->setMaximumWidth(480);
    row->addWidget(n, 0, Qt::AlignTop);
    row->addWidget(b, 1);
    outer->addLayout(row);
    outer->addSpacing(10);
  }
  auto* details = new QTextEdit(this);
  details->setObjectName("helpDetails");
  details->setReadOnly(true);
  details->setFont(ui_font(9));
  details->setStyleSheet("QTextEdit { background: #f6f7fa; color: #1f1f1f; border: 1px solid #e0e3ea; padding: 6px 10px; }");
  details->setPlainText(QString::fromUtf8(HELP_DETAILS));
  outer->addWidget(details, 1);
  outer->addSpacing(12);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  outer->addWidget(separator);
  outer->addSpacing(12);
  auto* note = ui_label(this, "問題が起きたときの記録（app.log）は、「このソフトについて」の「ログフォルダを開く」で開けます。",
                        on_white("#666666", 9));
  note->setWordWrap(true);
  outer->addWidget(note);
  outer->addSpacing(12);
  outer->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(make_close_button());
  outer->addLayout(buttons);
  // The pointer starts null in the base class, so this has to come after make_close_button().
  close_button_->setFocus();
}

void show_help(QWidget* master) {
  // exec() returns only once the dialog is closed, so it can live on the stack.
  HelpDialog dialog(master);
  dialog.exec();
}

}  // namespace pactline::ui
