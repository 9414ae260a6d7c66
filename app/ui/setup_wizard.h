/*
 * Declares a dialog that leads the user through a fixed series of steps while edits collect in a
 * JSON draft of its own. step_ holds the position, the private methods render and write a step,
 * and the result leaves through the callback given to the constructor. The read-only accessors
 * expose the draft, the texts and the widgets, so the dialog can be driven and checked from
 * outside.
 */
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <string>

#include "app/config/settings_manager.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QVBoxLayout;

namespace pactline::ui {

using SettingsCallback = std::function<void(const config::Json& new_settings)>;

// The six-step first-run dialog. Works on a draft and hands it to `on_finish` on "完了".
class SetupWizard final : public QDialog {
 public:
  static constexpr int STEP_COUNT = 6;

  SetupWizard(QWidget* master, const config::Json& current_settings, SettingsCallback on_finish);

  void _on_back();
  void _on_next();
  void _on_cancel();
  void _choose_dir();

  int step() const { return step_; }
  const config::Json& draft() const { return draft_; }
  QString title_text() const;
  QString step_text() const;
  QPushButton* back_button() const { return btn_back_; }
  QPushButton* next_button() const { return btn_next_; }
  QLineEdit* output_dir_edit() const { return output_dir_; }
  // at() throws std::out_of_range for a key that has no box, so a mistyped key fails at once
  // instead of yielding null.
  QCheckBox* rule_box(const std::string& key) const { return rule_boxes_.at(key); }
  QRadioButton* preview_radio(const std::string& key) const { return preview_radios_.at(key); }
  QRadioButton* auto_open_radio(bool value) const { return value ? auto_open_yes_ : auto_open_no_; }
  QString confirmation_text() const;
  QString content_text() const;

 protected:
  // QDialog turns Escape into reject(), and its own closeEvent() calls reject() too, so these
  // overrides meet on the same path when the user dismisses the dialog without its buttons.
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void _render_step();
  void write_step();
  void clear_content();
  QLabel* content_label(const QString& text);

  SettingsCallback on_finish_;
  config::Json draft_;
  // Starts at zero, so with STEP_COUNT at 6 the last step is 5.
  int step_ = 0;
  bool finished_ = false;
  QLabel* title_ = nullptr;
  QLabel* step_label_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* content_layout_ = nullptr;
  QPushButton* btn_back_ = nullptr;
  QPushButton* btn_next_ = nullptr;
  QLineEdit* output_dir_ = nullptr;
  std::map<std::string, QCheckBox*> rule_boxes_;
  std::map<std::string, QRadioButton*> preview_radios_;
  QRadioButton* auto_open_yes_ = nullptr;
  QRadioButton* auto_open_no_ = nullptr;
  QTextEdit* confirmation_ = nullptr;
};

void run_setup_wizard(QWidget* master, const config::Json& current_settings, SettingsCallback on_finish);

}  // namespace pactline::ui
