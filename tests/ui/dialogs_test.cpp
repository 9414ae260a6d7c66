/*
 * Drives the settings dialog, the setup wizard, the help and about dialogs and the Qt prompter
 * without a main window. The tests set widgets and then press keys or call the handlers directly,
 * and what a dialog saves comes back through the callback given to its constructor. Where a dialog
 * would put up a question, ScriptedPrompter answers instead: the answer is queued with expect()
 * before the step that asks, and seen keeps the questions in the order they came. The two
 * QtPrompter tests use the real prompter and script nothing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "app/config/default_settings.h"
#include "app/ui/about_dialog.h"
#include "app/ui/help_dialog.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/setup_wizard.h"
#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"
#include "tests/ui/scripted_prompter.h"

namespace pactline::ui {
namespace {

using config::Json;
using testing::ScriptedPrompter;

TEST(SettingsDialog, escape_cancels_without_calling_back) {
  int calls = 0;
  SettingsDialog dialog(nullptr, config::get_default_settings(), [&](const Json&) { ++calls; });
  // Shown first, since a dialog that was never shown would pass the visibility check below without
  // Escape doing anything.
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(dialog.size(), QSize(620, 520));
}

TEST(SettingsDialog, saves_trimmed_folder_all_rules_and_passes_other_keys_through) {
  Json current = config::get_default_settings();
  // 95 is shown as the 100 choice, and the save then writes 100 even though nobody touched the
  // zoom.
  current["preview_zoom"] = 95;
  // With the key gone the dialog has to show each rule as switched on, and the save has to write
  // the whole map back, 11 entries.
  current.erase("enabled_rules");
  // A mode the dialog does not know checks neither radio button. Saving in that state has to keep
  // the stored string and not replace it with a default.
  current["preview_mode"] = "future_mode";
  current["house_key"] = "kept";
  // 12 has to come out of the save unchanged, because the size field is not edited in this test.
  current["style_options"]["font_size"] = 12;
  Json saved;
  SettingsDialog dialog(nullptr, current, [&](const Json& map) { saved = map; });
  EXPECT_TRUE(dialog.zoom_radio(100)->isChecked());
  EXPECT_FALSE(dialog.preview_radio("word_like")->isChecked());
  EXPECT_FALSE(dialog.preview_radio("text_only")->isChecked());
  for (const auto& [key, label] : config::RULE_LABELS()) EXPECT_TRUE(dialog.rule_box(key)->isChecked()) << key;
  dialog.output_dir_edit()->setText("  D:\\out  ");
  dialog.rule_box("margin_fix")->setChecked(false);
  dialog.auto_open_box()->setChecked(false);
  dialog._on_save();
  EXPECT_EQ(saved["output_dir"], "D:\\out");
  EXPECT_EQ(saved["preview_zoom"], 100);
  EXPECT_EQ(saved["preview_mode"], "future_mode");
  EXPECT_EQ(saved["auto_open_output"], false);
  EXPECT_EQ(saved["enabled_rules"].size(), 11u);
  EXPECT_EQ(saved["enabled_rules"]["margin_fix"], false);
  EXPECT_EQ(saved["house_key"], "kept");
  EXPECT_EQ(saved["style_options"]["font_size"], 12);
  EXPECT_EQ(current["preview_zoom"], 95);  // the caller's map is untouched
}

TEST(SettingsDialog, formatting_targets_are_shown_checked_and_saved) {
  Json current = config::get_default_settings();
  current["style_options"]["font_size"] = 12;
  Json saved;
  int calls = 0;
  SettingsDialog dialog(nullptr, current, [&](const Json& map) {
    saved = map;
    ++calls;
  });
  EXPECT_EQ(dialog.target_edit("east_asia_font")->text(), "");
  EXPECT_EQ(dialog.target_edit("latin_font")->text(), "");
  // A whole number is shown without decimals, and the default spacing with the digits it has.
  EXPECT_EQ(dialog.target_edit("font_size")->text(), "12");
  EXPECT_EQ(dialog.target_edit("line_spacing")->text(), "1.15");

  struct Refused {
    const char* key;
    const char* text;
  };
  // Each row spoils one field while the others stay valid. Century is refused as the East Asian
  // font but accepted as the Latin one further down; 0 and 20 are numbers, yet refused for size
  // and spacing.
  for (const Refused& r : {Refused{"east_asia_font", "Century"}, Refused{"font_size", "大きめ"},
                           Refused{"font_size", "0"}, Refused{"line_spacing", "20"}}) {
    SCOPED_TRACE(std::string(r.key) + " " + r.text);
    ScriptedPrompter prompts;
    prompts.expect("warning");
    const QString before = dialog.target_edit(r.key)->text();
    dialog.target_edit(r.key)->setText(QString::fromUtf8(r.text));
    dialog._on_save();
    // The callback must not run on a refused save, not even with the fields that were valid.
    EXPECT_EQ(calls, 0);
    // The good value goes back in, so that the next row fails for its own field alone and the save
    // after the loop can succeed.
    dialog.target_edit(r.key)->setText(before);
  }

  dialog.target_edit("east_asia_font")->setText(" 游明朝 ");
  dialog.target_edit("latin_font")->setText("Century");
  dialog.target_edit("line_spacing")->setText("1.5");
  dialog._on_save();
  // An ASSERT, because the lines below read a map that only the callback fills.
  ASSERT_EQ(calls, 1);
  const Json& style = saved["style_options"];
  EXPECT_EQ(style["east_asia_font"], "游明朝");
  EXPECT_EQ(style["latin_font"], "Century");
  EXPECT_EQ(style["line_spacing"], 1.5);
  EXPECT_TRUE(style["font_size"].is_number_integer());  // untouched: kept as stored
  // The policy is not edited here, so it has to survive the rebuilding of style_options around it.
  EXPECT_EQ(style["font_policy"], "majority");
}

TEST(SettingsDialog, enter_saves_and_what_does_nothing_yet_is_greyed_not_offered) {
  Json saved;
  SettingsDialog dialog(nullptr, config::get_default_settings(), [&](const Json& map) { saved = map; });
  dialog.show();
  for (const char* key : {"bullet_format", "signature_layout"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(dialog.rule_box(key)->isEnabled());
    EXPECT_TRUE(dialog.rule_box(key)->text().endsWith("（この版では未対応）"));
  }
  EXPECT_TRUE(dialog.rule_box("font_unify")->isEnabled());
  EXPECT_FALSE(dialog.preview_radio("text_only")->isEnabled());
  EXPECT_TRUE(dialog.preview_radio("word_like")->isEnabled());
  for (QLabel* label : dialog.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("Phase")) << label->text().toStdString();
  dialog.rule_box("margin_fix")->setChecked(false);
  // The key goes to the line edit, where a user who has just typed a folder would press it; from
  // there it still has to reach the dialog's save.
  QTest::keyClick(dialog.output_dir_edit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(saved["enabled_rules"]["margin_fix"], false);
}

TEST(QtPrompter, the_run_question_answers_yes_on_enter) {
  bool answered = false;
  // The question blocks in its own event loop until it is answered, so the key press is queued
  // beforehand and runs once the box is up.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this lambda. answered then stays false, and the check after the
    // question reports it.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    QTest::keyClick(box, Qt::Key_Return);
    answered = true;
  });
  EXPECT_TRUE(QtPrompter().ask_yes_no_default_yes(nullptr, "整形の実行確認", "実行しますか？"));
  EXPECT_TRUE(answered);
}

TEST(SettingsDialog, choosing_a_folder_fills_the_entry) {
  ScriptedPrompter prompts;
  SettingsDialog dialog(nullptr, config::get_default_settings(), {});
  prompts.expect("folder", "/tmp/chosen");
  dialog._choose_dir();
  EXPECT_EQ(dialog.output_dir_edit()->text(), "/tmp/chosen");
  // An empty answer is a cancelled folder choice, and the entry keeps what it had.
  prompts.expect("folder", "");
  dialog._choose_dir();
  EXPECT_EQ(dialog.output_dir_edit()->text(), "/tmp/chosen");
}

TEST(SetupWizard, steps_navigation_and_result) {
  // The walk changes something on each step that has a choice, so that the confirmation text
  // differs from the defaults.
  Json current = config::get_default_settings();
  current["preview_zoom"] = 110;
  Json finished;
  int calls = 0;
  SetupWizard wizard(nullptr, current, [&](const Json& map) {
    finished = map;
    ++calls;
  });
  EXPECT_EQ(wizard.windowTitle(), "Quorvel Pactline — 初回セットアップ");
  EXPECT_EQ(wizard.step_text(), "ステップ 1 / 6");
  EXPECT_EQ(wizard.title_text(), "ようこそ");
  EXPECT_FALSE(wizard.back_button()->isEnabled());
  EXPECT_EQ(wizard.next_button()->text(), "次へ");
  EXPECT_TRUE(wizard.content_text().contains("  1. 整形後ファイルの保存先"));

  wizard._on_next();
  EXPECT_EQ(wizard.title_text(), "保存先フォルダ");
  wizard.output_dir_edit()->setText("  /srv/out  ");
  wizard._on_next();
  // Going forward and back again shows the folder as the wizard stored it: the surrounding blanks
  // are gone.
  wizard._on_back();
  EXPECT_EQ(wizard.output_dir_edit()->text(), "/srv/out");
  // An empty folder does not stop the wizard; the confirmation words it as the folder of the
  // source file.
  wizard.output_dir_edit()->setText("");
  wizard._on_next();
  EXPECT_EQ(wizard.title_text(), "整形ルール ON / OFF");
  // With each rule off the confirmation has no rule to list and has to say (なし).
  for (const auto& [key, label] : config::RULE_LABELS()) wizard.rule_box(key)->setChecked(false);
  wizard._on_next();
  EXPECT_EQ(wizard.title_text(), "プレビュー方式");
  wizard.preview_radio("text_only")->setChecked(true);
  wizard._on_next();
  wizard.auto_open_radio(false)->setChecked(true);
  wizard._on_next();
  EXPECT_EQ(wizard.title_text(), "設定の確認");
  EXPECT_EQ(wizard.next_button()->text(), "完了");
  EXPECT_EQ(wizard.confirmation_text(),
            "以下の内容で初期設定を保存します。\n\n・保存先フォルダ: (元ファイルと同じフォルダ)\n・プレビュー方式: テキストのみ簡易プレビュー\n"
            "・自動オープン: いいえ\n・有効な整形ルール:\n  ・(なし)");

  ScriptedPrompter prompts;
  prompts.expect("yes_no", "no");
  wizard._on_cancel();
  // step() counts from zero, so 5 is the page headed 6 / 6: answering "no" leaves the wizard on
  // its last step.
  EXPECT_EQ(wizard.step(), 5);
  EXPECT_EQ(prompts.seen[0].text,
            "セットアップを中止しますか？\n中止した場合は初期設定で起動し、後から「設定」ボタンで変更できます。");
  // On the last step the same handler finishes the wizard, and the callback runs exactly once.
  wizard._on_next();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(finished["output_dir"], "");
  EXPECT_EQ(finished["preview_mode"], "text_only");
  EXPECT_EQ(finished["auto_open_output"], false);
  // The walk never touches the zoom or the style options, so both have to arrive as they were
  // passed in.
  EXPECT_EQ(finished["preview_zoom"], 110);
  EXPECT_EQ(finished["style_options"], current["style_options"]);
}

TEST(SetupWizard, cancel_with_yes_calls_nothing) {
  int calls = 0;
  ScriptedPrompter prompts;
  {
    // An empty map: the wizard has to open without finding any of the setting keys. The block
    // destroys it before calls is read, so a callback from its destructor would be counted too.
    SetupWizard wizard(nullptr, Json::object(), [&](const Json&) { ++calls; });
    wizard.show();
    prompts.expect("yes_no", "no");
    wizard.close();  // the close box asks first
    EXPECT_TRUE(wizard.isVisible());
    prompts.expect("yes_no", "yes");
    wizard._on_cancel();
    EXPECT_FALSE(wizard.isVisible());
  }
  EXPECT_EQ(calls, 0);
}

TEST(InfoDialogs, centred_but_never_at_a_negative_position) {
  // Half the spare room is added to the parent's corner: 100 + (800 - 560) / 2 = 220 and 50 + (600
  // - 400) / 2 = 150.
  EXPECT_EQ(centered_position(QRect(100, 50, 800, 600), QSize(560, 400)), QPoint(220, 150));
  // Both halves are negative here, -130 and -200, and are raised to 0 so that the title bar stays
  // on the screen.
  EXPECT_EQ(centered_position(QRect(0, 0, 300, 200), QSize(560, 600)), QPoint(0, 0));
  // Odd spare room is rounded down: (301 - 100) / 2 = 100 gives 110, and (201 - 100) / 2 = 50
  // gives 60.
  EXPECT_EQ(centered_position(QRect(10, 10, 301, 201), QSize(100, 100)), QPoint(110, 60));
}

TEST(InfoDialogs, help_and_about_texts_focus_and_escape) {
  HelpDialog help(nullptr);
  EXPECT_EQ(help.windowTitle(), "操作方法");
  EXPECT_EQ(help.size(), QSize(560, 640));
  QStringList texts;
  for (QLabel* l : help.findChildren<QLabel*>()) texts << l->text();
  // contains() on the list compares whole labels, so the sentence and its step number each have to
  // be a label of their own. The joined text below is searched for a part of a label instead.
  EXPECT_TRUE(texts.contains("右ペインで整形後のプレビューを確認します。"));
  EXPECT_TRUE(texts.contains("6."));
  for (const char* topic : {"【マーカー】", "【変更候補の一覧】", "【キー操作】", "【変更履歴付きで保存】", "【変更一覧】", "【対象外のもの】"}) {
    EXPECT_TRUE(help.findChild<QTextEdit*>("helpDetails")->toPlainText().contains(QString::fromUtf8(topic))) << topic;
  }
  EXPECT_FALSE(texts.join("").contains("連絡先をご確認"));  // no contact that the about box does not give
  help.show();
  // focusWidget() answers for the active window only, so the dialog is activated before the focus
  // is checked.
  QApplication::setActiveWindow(&help);
  EXPECT_EQ(QApplication::focusWidget(), help.close_button());
  QTest::keyClick(&help, Qt::Key_Escape);
  EXPECT_FALSE(help.isVisible());

  AboutDialog about(nullptr);
  EXPECT_EQ(about.size(), QSize(560, 600));
  QStringList about_texts;
  for (QLabel* l : about.findChildren<QLabel*>()) about_texts << l->text();
  EXPECT_TRUE(about_texts.contains("Version 1.0.0-preview"));
  EXPECT_TRUE(about_texts.contains("発行元: Brannoch"));
  EXPECT_TRUE(about_texts.contains("ご利用上の注意・免責事項"));
  EXPECT_TRUE(about_texts.join("").contains("不具合の報告先：この版では連絡先を設けていません。"));
}

TEST(AboutDialog, log_folder_failure_names_the_path) {
  ScriptedPrompter prompts;
  AboutDialog about(nullptr);
  // Answering "no" to "open" plays a system that could not open the folder, which has to bring the
  // warning with the path.
  prompts.expect("open", "no");
  prompts.expect("warning");
  about._open_log_folder();
  const std::string asked = prompts.seen[0].text;
  // The folder has to exist by the time it is offered, since the message asks the user to open it
  // by hand.
  EXPECT_TRUE(QDir(QString::fromStdString(asked)).exists());
  EXPECT_EQ(prompts.seen[1].title, "情報");
  EXPECT_EQ(prompts.seen[1].text, "ログフォルダを自動で開けませんでした。\n以下のパスを直接開いてください。\n\n" + asked);
  prompts.expect("open", "yes");
  about._open_log_folder();  // opened: nothing more is said
}

TEST(SetupWizard, enter_goes_forward_and_the_rules_step_tells_no_tale) {
  SetupWizard wizard(nullptr, config::get_default_settings(), [](const Json&) {});
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  // Until the window is active focusWidget() may be null or belong to another window, and the key
  // would miss the wizard.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &wizard, Qt::Key_Return);
  EXPECT_EQ(wizard.step(), 1);
  QTest::keyClick(wizard.output_dir_edit(), Qt::Key_Return);
  EXPECT_EQ(wizard.step(), 2);
  EXPECT_EQ(wizard.content_text().indexOf("Phase"), -1);
  EXPECT_TRUE(wizard.content_text().contains("適用したい整形ルールを選んでください。"));
}

TEST(AboutDialog, its_texts_fit_without_scrolling) {
  AboutDialog about(nullptr);
  about.show();
  // The scroll ranges follow from the layout, which is settled only after the pending events have
  // been handled.
  QApplication::processEvents();
  const auto boxes = about.findChildren<QTextEdit*>();
  ASSERT_EQ(boxes.size(), 2);
  // A maximum of 0 means that the whole text fits into its box; the text is printed to tell which
  // box overflows.
  for (QTextEdit* box : boxes) EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << box->toPlainText().toStdString();
}

TEST(QtPrompter, a_file_nothing_can_open_is_reported_as_not_opened) {
  // The folder is new and empty, so the path cannot exist and the real prompter has to answer
  // false.
  testing::TempDir dir;
  EXPECT_FALSE(QtPrompter().open_path(QString::fromStdString(file_utils::path_string(dir.path() / "missing.docx"))));
}

}  // namespace
}  // namespace pactline::ui
