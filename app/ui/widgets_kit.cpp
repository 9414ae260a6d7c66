/*
 * Builds fonts in the one interface family, and labels whose style sheet names only the colours
 * that a TextLook sets.
 */
#include "app/ui/widgets_kit.h"

#include <QLabel>

namespace pactline::ui {

QFont ui_font(int points, bool bold, bool italic) {
  QFont f(UI_FONT_FAMILY, points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

QLabel* ui_label(QWidget* parent, const QString& text, const TextLook& look) {
  auto* l = new QLabel(text, parent);
  l->setFont(ui_font(look.points, look.bold, look.italic));
  QString sheet;
  if (look.color) sheet = QString("color: %1;").arg(look.color);
  // The leading space only separates this rule from a colour rule before it.
  if (look.background) sheet += QString(sheet.isEmpty() ? "background: %1;" : " background: %1;").arg(look.background);
  if (!sheet.isEmpty()) l->setStyleSheet(sheet);
  return l;
}

}  // namespace pactline::ui
