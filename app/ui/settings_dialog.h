#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/config/settings_manager.h"
#include "app/config/settings_view.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace pactline::ui {

using SettingsCallback = std::function<void(const config::Json& new_settings)>;

// Edits the settings on a copy (folder, opening, rules, formatting targets, preview) and hands
// the complete map to `on_saved` on "保存".
class SettingsDialog final : public QDialog {
 public:
  SettingsDialog(QWidget* master, const config::Json& current_settings, SettingsCallback on_saved);

  void _choose_dir();
  void _on_save();

  QLineEdit* output_dir_edit() const { return output_dir_; }
  QCheckBox* auto_open_box() const { return auto_open_; }
  QCheckBox* rule_box(const std::string& key) const { return rule_boxes_.at(key); }
  QRadioButton* preview_radio(const std::string& key) const { return preview_radios_.at(key); }
  QRadioButton* zoom_radio(int percent) const { return zoom_radios_.at(percent); }
  // The entry of a formatting target: "east_asia_font", "latin_font", "font_size", "line_spacing".
  QLineEdit* target_edit(const std::string& key) const { return target_edits_.at(key); }

 private:
  QWidget* build_output_tab();
  QWidget* build_rules_tab();
  QWidget* build_preview_tab();
  QWidget* build_target_grid(QWidget* parent);
  // The targets as entered into `style`; false, after telling the user, when one is not valid.
  bool read_targets(config::Json& style);

  SettingsCallback on_saved_;
  config::Json draft_;
  config::SettingsView shown_;  // what the boxes start from
  QLineEdit* output_dir_ = nullptr;
  QCheckBox* auto_open_ = nullptr;
  std::map<std::string, QCheckBox*> rule_boxes_;
  std::map<std::string, QRadioButton*> preview_radios_;
  std::map<int, QRadioButton*> zoom_radios_;
  std::map<std::string, QLineEdit*> target_edits_;
  std::map<std::string, QString> targets_shown_;  // what each entry started from
};

// Runs the dialog modally; returns when it is closed.
void open_settings_dialog(QWidget* master, const config::Json& current_settings, SettingsCallback on_saved);

// The check boxes of every rule, two per row in RULE_LABELS order, ticked from `settings`.
// After the label of a rule or mode that does nothing in this version.
inline constexpr std::string_view UNSUPPORTED_NOTE = "（この版では未対応）";

QWidget* build_rule_grid(QWidget* parent, const config::SettingsView& settings,
                         std::map<std::string, QCheckBox*>& boxes);
// `enabled_rules` with all eleven keys, from the check boxes.
config::Json rules_from(const std::map<std::string, QCheckBox*>& boxes);
// One radio button per preview mode, the stored one selected, added to `layout`.
void add_preview_radios(QWidget* parent, QBoxLayout* layout, const config::SettingsView& settings,
                        std::map<std::string, QRadioButton*>& radios);

}  // namespace pactline::ui
