/*
 * Builds the modal settings dialog and turns what the user leaves in it into a new settings map.
 * The constructor keeps its input in two forms: draft_, the raw map that a save starts from, and
 * shown_, the parsed view the widgets are filled from. Building the three tabs fills the pointers
 * and maps that _on_save reads later. _on_save lays the widgets' values over a copy of draft_, has
 * read_targets check the formatting targets, and only then calls the callback and closes. The rule
 * grid and preview radios are free functions that fill a map held by the caller, so the setup
 * wizard uses them too.
 */
#include "app/ui/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "app/core/font_script.h"
#include "app/core/candidate_kinds.h"
#include "app/ui/prompter.h"
#include "app/ui/widgets_kit.h"
#include "app/utils/text.h"

namespace pactline::ui {

// Qt's parent chain owns the boxes; `boxes` only borrows them, so its pointers must not be used
// once the returned widget is gone.
QWidget* build_rule_grid(QWidget* parent, const config::SettingsView& settings,
                         std::map<std::string, QCheckBox*>& boxes) {
  auto* widget = new QWidget(parent);
  auto* grid = new QGridLayout(widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(4);
  const auto& rules = config::RULE_LABELS();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A rule with no kind of proposals behind it does nothing yet: shown as such, not offered.
    const bool works = core::candidate_type_from_rule(rules[i].first).has_value();
    auto* box = new QCheckBox(qs(rules[i].second + (works ? "" : std::string(UNSUPPORTED_NOTE))), widget);
    // The tick is set on a disabled box as well, so rules_from writes back the state of a rule the
    // user cannot change here.
    box->setChecked(settings.rule_on(rules[i].first));
    box->setEnabled(works);
    boxes[rules[i].first] = box;
    // Fills row by row: index 0 goes to row 0 column 0, index 1 to row 0 column 1, index 2 to row
    // 1 column 0.
    grid->addWidget(box, static_cast<int>(i / 2), static_cast<int>(i % 2), Qt::AlignLeft);
  }
  return widget;
}

// Walks RULE_LABELS, not `boxes`, and at() throws std::out_of_range for a rule without a box, so
// the map must have been filled by build_rule_grid first.
config::Json rules_from(const std::map<std::string, QCheckBox*>& boxes) {
  config::Json rules = config::Json::object();
  for (const auto& [key, label] : config::RULE_LABELS()) rules[key] = boxes.at(key)->isChecked();
  return rules;
}

void add_preview_radios(QWidget* parent, QBoxLayout* layout, const config::SettingsView& settings,
                        std::map<std::string, QRadioButton*>& radios) {
  const std::string& mode = settings.preview_mode;
  // Qt treats ungrouped radio buttons under one parent as a single exclusive set. The settings
  // dialog puts the zoom radios on the same tab, so without a group of their own a click on a zoom
  // would clear the preview mode.
  auto* group = new QButtonGroup(parent);
  for (const auto& [key, label] : config::PREVIEW_MODES()) {
    // Only the page view is drawn in this version.
    const bool works = key == "word_like";
    auto* radio = new QRadioButton(qs(label + (works ? "" : std::string(UNSUPPORTED_NOTE))), parent);
    // The current mode is ticked even if its radio is disabled, so a save keeps it until the user
    // picks another. A mode matching no key leaves every radio unticked.
    radio->setChecked(key == mode);
    radio->setEnabled(works);
    group->addButton(radio);
    radios[key] = radio;
    layout->addWidget(radio);
  }
}

// draft_ holds the map as it was given, so settings without a widget in this dialog come through a
// save unchanged.
SettingsDialog::SettingsDialog(QWidget* master, const config::Json& current_settings, SettingsCallback on_saved)
    : QDialog(master),
      on_saved_(std::move(on_saved)),
      draft_(current_settings),
      shown_(config::read_settings(current_settings)) {
  setWindowTitle("設定");
  setModal(true);
  setFixedSize(620, 520);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(14, 14, 14, 14);
  outer->setSpacing(0);
  outer->addWidget(ui_label(this, "設定", {.points = 13, .bold = true}));
  outer->addSpacing(8);
  auto* tabs = new QTabWidget(this);
  tabs->addTab(build_output_tab(), "保存先 / オープン");
  tabs->addTab(build_rules_tab(), "整形ルール");
  tabs->addTab(build_preview_tab(), "プレビュー");
  outer->addWidget(tabs, 1);
  outer->addSpacing(12);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* save = new QPushButton("保存", this);
  save->setObjectName("settingsSaveButton");
  save->setDefault(true);  // Enter saves
  auto* cancel = new QPushButton("キャンセル", this);
  cancel->setObjectName("settingsCancelButton");
  buttons->addWidget(save);
  buttons->addSpacing(8);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  QObject::connect(save, &QPushButton::clicked, this, [this] { _on_save(); });
  // Cancelling never calls on_saved_; the edits go away with the dialog.
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The page is made without a parent; addTab gives it one, and with it an owner. Vertical spacing
// is zero and rows 1, 3 and 5 hold spacers instead, so that each gap can have its own height.
QWidget* SettingsDialog::build_output_tab() {
  auto* tab = new QWidget();
  auto* grid = new QGridLayout(tab);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setColumnStretch(0, 1);
  grid->setVerticalSpacing(0);
  grid->addWidget(ui_label(tab, "保存先フォルダ"), 0, 0, Qt::AlignLeft);
  auto* row = new QHBoxLayout();
  output_dir_ = new QLineEdit(tab);
  output_dir_->setText(qs(shown_.output_dir));
  output_dir_->setMinimumWidth(QFontMetrics(output_dir_->font()).averageCharWidth() * 54);
  auto* browse = new QPushButton("参照…", tab);
  QObject::connect(browse, &QPushButton::clicked, this, [this] { _choose_dir(); });
  row->addWidget(output_dir_, 1);
  row->addSpacing(6);
  row->addWidget(browse);
  grid->addItem(new QSpacerItem(0, 4), 1, 0);
  grid->addLayout(row, 2, 0);
  grid->addItem(new QSpacerItem(0, 4), 3, 0);
  grid->addWidget(ui_label(tab, "（空欄なら元ファイルと同じフォルダに保存します）", {.color = "#666666"}), 4, 0, Qt::AlignLeft);
  grid->addItem(new QSpacerItem(0, 16), 5, 0);
  auto_open_ = new QCheckBox("整形後に整形済みファイルを自動で開く", tab);
  auto_open_->setChecked(shown_.auto_open_output);
  grid->addWidget(auto_open_, 6, 0, Qt::AlignLeft);
  // The empty row 7 takes the spare height and keeps the rows above packed at the top.
  grid->setRowStretch(7, 1);
  return tab;
}

QWidget* SettingsDialog::build_rules_tab() {
  auto* tab = new QWidget();
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(0);
  layout->addWidget(ui_label(tab, "整形候補として表示するルール"));
  layout->addSpacing(8);
  layout->addWidget(build_rule_grid(tab, shown_, rule_boxes_));
  layout->addSpacing(12);
  auto* separator = new QFrame(tab);
  separator->setFrameShape(QFrame::HLine);
  layout->addWidget(separator);
  layout->addSpacing(8);
  layout->addWidget(ui_label(tab, "書式の目標"));
  layout->addSpacing(6);
  layout->addWidget(build_target_grid(tab));
  layout->addSpacing(4);
  layout->addWidget(ui_label(tab, "（フォントが空欄なら文書の多数派に揃えます）", {.color = "#666666"}));
  layout->addStretch(1);
  return tab;
}

namespace {

// One formatting target: its key in style_options and the text shown beside its entry.
struct TargetField {
  const char* key;
  const char* label;
};
// read_targets looks its entries up by these same keys with at(), so a key renamed or dropped here
// alone makes a save throw.
constexpr TargetField TARGET_FIELDS[] = {
    {"east_asia_font", "和文フォント"},
    {"latin_font", "欧文フォント"},
    {"font_size", "文字サイズ（pt）"},
    {"line_spacing", "行間（倍）"},
};

// A stored value as the entry shows it: a text as it is, a number in its shortest form.
QString shown_value(const config::Json& style, const char* key) {
  // A missing key and a stored null are treated alike: both show the default, or an empty entry
  // when the defaults lack the key too.
  const auto it = style.find(key);
  if (it == style.end() || it->is_null()) {
    const config::Json& defaults = config::DEFAULT_SETTINGS()["style_options"];
    return defaults.contains(key) ? shown_value(defaults, key) : QString();
  }
  if (it->is_string()) return qs(it->get<std::string>());
  // The default format keeps up to six significant digits and drops trailing zeros: 12.0 shows as
  // 12, 10.5 as 10.5.
  if (it->is_number()) return QString::number(it->get<double>());
  // Other types appear as their JSON text, so a stored true reads "true".
  return qs(it->dump());
}

}  // namespace

// Records each entry's starting text in targets_shown_, which read_targets needs to tell an edited
// entry from an untouched one.
QWidget* SettingsDialog::build_target_grid(QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* grid = new QGridLayout(widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  for (std::size_t i = 0; i < std::size(TARGET_FIELDS); ++i) {
    const TargetField& f = TARGET_FIELDS[i];
    auto* edit = new QLineEdit(widget);
    const QString value = shown_value(shown_.style_options, f.key);
    edit->setText(value);
    targets_shown_[f.key] = value;
    target_edits_[f.key] = edit;
    const int row = static_cast<int>(i / 2);
    // Each target takes two grid columns, label then entry: index 3 gives row 1 with the label in
    // column 2 and the entry in column 3.
    const int column = static_cast<int>(i % 2) * 2;
    grid->addWidget(ui_label(widget, f.label), row, column, Qt::AlignLeft);
    grid->addWidget(edit, row, column + 1);
  }
  return widget;
}

// Checks all edited targets before writing any, so a false return leaves `style` as it came.
// Untouched entries skip the checks, which means a stored value outside the limits does not block
// saving other settings.
bool SettingsDialog::read_targets(config::Json& style) {
  auto entered = [&](const char* key) {
    return QString::fromStdString(std::string(text::trim(target_edits_.at(key)->text().toStdString())));
  };
  // Only what the user changed is written: a value kept stays as it was stored.
  auto changed = [&](const char* key) { return entered(key) != targets_shown_.at(key).trimmed(); };
  const QString east_asia = entered("east_asia_font");
  // A font entry cleared on purpose passes this check and is stored below as an empty string.
  if (changed("east_asia_font") && !east_asia.isEmpty() &&
      core::font_script(east_asia.toStdString()) != core::FontScript::EAST_ASIAN) {
    prompter().warning(this, "確認", "和文フォントには日本語のフォント（ＭＳ 明朝、游明朝など）を指定してください。");
    return false;
  }
  struct Range {
    const char* key;
    double low;
    double high;
    const char* message;
  };
  const Range ranges[] = {
      {"font_size", 1.0, 1638.0, "文字サイズには 1 から 1638 までの数を入力してください。"},
      {"line_spacing", 0.5, 10.0, "行間には 0.5 から 10 までの数を入力してください。"},
  };
  std::map<std::string, double> numbers;
  for (const Range& r : ranges) {
    if (!changed(r.key)) continue;
    bool ok = false;
    const double value = entered(r.key).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < r.low || value > r.high) {
      prompter().warning(this, "確認", r.message);
      return false;
    }
    numbers[r.key] = value;
  }
  // Size and spacing go in as JSON numbers, the fonts as strings.
  std::map<std::string, config::Json> values(numbers.begin(), numbers.end());
  for (const char* key : {"east_asia_font", "latin_font"}) {
    if (changed(key)) values[key] = entered(key).toStdString();
  }
  // With nothing edited, a null `style` stays null; _on_save relies on that to avoid adding the
  // key.
  if (values.empty()) return true;
  // Setting a named key on a JSON array or number would throw, so anything but an object is
  // replaced by an empty one first.
  if (!style.is_object()) style = config::Json::object();
  for (auto& [key, value] : values) style[key] = std::move(value);
  return true;
}

QWidget* SettingsDialog::build_preview_tab() {
  auto* tab = new QWidget();
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(4);
  layout->addWidget(ui_label(tab, "プレビュー方式"));
  add_preview_radios(tab, layout, shown_, preview_radios_);
  layout->addSpacing(12);
  auto* separator = new QFrame(tab);
  separator->setFrameShape(QFrame::HLine);
  layout->addWidget(separator);
  layout->addSpacing(8);
  layout->addWidget(ui_label(tab, "プレビュー表示倍率"));
  auto* zooms = new QButtonGroup(tab);
  const int zoom = shown_.preview_zoom;
  for (const auto& [percent, label] : config::PREVIEW_ZOOM_CHOICES()) {
    auto* radio = new QRadioButton(qs(label), tab);
    // A zoom that is not among the choices ticks no radio, and a save then leaves preview_zoom as
    // it is in draft_.
    radio->setChecked(percent == zoom);
    zooms->addButton(radio);
    zoom_radios_[percent] = radio;
    layout->addWidget(radio);
  }
  layout->addSpacing(8);
  auto* note = ui_label(tab, "※ 倍率はプレビュー表示のみに影響します。整形結果（出力 Word のフォントサイズ）には影響しません。",
                        {.color = "#666666"});
  note->setWordWrap(true);
  note->setMaximumWidth(520);
  layout->addWidget(note);
  layout->addStretch(1);
  return tab;
}

// Changes only the entry; the folder reaches the settings when the user saves. An empty answer
// from the prompter keeps the text already there.
void SettingsDialog::_choose_dir() {
  QString start = output_dir_->text();
  if (start.isEmpty()) start = QDir::homePath();
  const QString chosen = prompter().choose_folder(this, "保存先フォルダを選択", start);
  if (!chosen.isEmpty()) output_dir_->setText(chosen);
}

// Works on a copy because read_targets can stop the save: after a correction the next attempt
// starts again from an unchanged draft_.
void SettingsDialog::_on_save() {
  config::Json result = draft_;
  result["output_dir"] = std::string(text::trim(output_dir_->text().toStdString()));
  result["auto_open_output"] = auto_open_->isChecked();
  for (const auto& [key, radio] : preview_radios_) {
    if (radio->isChecked()) result["preview_mode"] = key;
  }
  for (const auto& [percent, radio] : zoom_radios_) {
    if (radio->isChecked()) result["preview_zoom"] = percent;
  }
  result["enabled_rules"] = rules_from(rule_boxes_);
  // Keeps a map without style_options free of it unless a target was edited. With no key and no
  // edit, `style` stays null and nothing is added; with only the size changed to 12, the key
  // appears holding font_size alone.
  const bool had_style = result.contains("style_options");
  config::Json style = had_style ? result["style_options"] : config::Json();
  if (!read_targets(style)) return;  // the dialog stays open for a correction
  if (had_style || !style.is_null()) result["style_options"] = std::move(style);
  // Runs before accept(), so the dialog is still open while the new settings are handed over. An
  // empty callback is skipped, since calling one throws.
  if (on_saved_) on_saved_(result);
  accept();
}

// exec() blocks until the dialog closes, so the callback, if it is called at all, has run by the
// time this returns.
void open_settings_dialog(QWidget* master, const config::Json& current_settings, SettingsCallback on_saved) {
  SettingsDialog dialog(master, current_settings, std::move(on_saved));
  dialog.exec();
}

}  // namespace pactline::ui
