#pragma once

#include <QObject>
#include <QTimer>

namespace pactline::ui {

// The pages of a window draw in steps with the event loop running in between. Steps of two
// pages that are due at once would all run in the same turn of the loop and hold the window up
// for their sum: the keeper lets one step run per turn, the pages taking turns.
class DrawingTurns final : public QObject {
 public:
  // The keeper of the window's pages, which all live on the thread of the window (made with
  // the application, gone with it).
  static DrawingTurns& shared();
  // Whether `who` may draw a step now; false: a step already ran in this turn, or another page
  // was turned away in the turn before and this one is its; `who` asks again in a later turn.
  bool take(const void* who);
  // Counts work done at once (a page opened or moved for the reader) as this turn's step.
  void spend();
  // How many turns of the loop have ended after a step: a caller that lets the loop run can
  // tell whether it did.
  long long turns() const { return turns_; }

 private:
  explicit DrawingTurns(QObject* parent);
  void _start_turn();

  QTimer turn_end_;  // fires in the next turn of the loop
  bool taken_ = false;
  long long turns_ = 0;
  const void* last_ = nullptr;  // the one that drew in the turn before
  bool others_waiting_ = false;  // another one asked in vain meanwhile
};

}  // namespace pactline::ui
