#include "app/ui/drawing_turns.h"

#include <QCoreApplication>
#include <QPointer>

namespace pactline::ui {

DrawingTurns::DrawingTurns(QObject* parent) : QObject(parent) {
  // Started when a turn is taken, it comes due only in the next turn of the loop: a timer
  // started during one turn never fires in that same turn.
  turn_end_.setSingleShot(true);
  turn_end_.setInterval(0);
  QObject::connect(&turn_end_, &QTimer::timeout, this, [this] {
    taken_ = false;
    ++turns_;
  });
}

DrawingTurns& DrawingTurns::shared() {
  static QPointer<DrawingTurns> keeper;
  if (!keeper) keeper = new DrawingTurns(QCoreApplication::instance());
  return *keeper;
}

void DrawingTurns::_start_turn() {
  taken_ = true;
  turn_end_.start();
}

bool DrawingTurns::take(const void* who) {
  if (taken_) {
    if (who != last_) others_waiting_ = true;
    return false;
  }
  if (who == last_ && others_waiting_) {
    // Another page was turned away in the turn before: this turn is its own.
    others_waiting_ = false;
    return false;
  }
  last_ = who;
  others_waiting_ = false;
  _start_turn();
  return true;
}

void DrawingTurns::spend() { _start_turn(); }

}  // namespace pactline::ui
