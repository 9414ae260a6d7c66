#pragma once

#include <QFont>
#include <QString>

#include <string>

class QLabel;
class QWidget;

// The few building blocks every window and dialog draws with.
namespace pactline::ui {

// Every text of the interface is set in this family.
inline constexpr const char* UI_FONT_FAMILY = "Yu Gothic UI";

// UTF-8 text of the core as a widget text.
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

QFont ui_font(int points, bool bold = false, bool italic = false);

// How a label looks; a colour left out keeps the palette's.
struct TextLook {
  int points = 10;
  bool bold = false;
  bool italic = false;
  const char* color = nullptr;
  const char* background = nullptr;
};

QLabel* ui_label(QWidget* parent, const QString& text, const TextLook& look = {});

}  // namespace pactline::ui
