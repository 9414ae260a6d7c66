/*
 * Takes MainWindow through import, marker clicks, runs, saves and settings changes on small
 * documents written to a temporary folder, and checks the start-up helpers beside it. The usual
 * path is a Fixture, a window on its store, an import, and then actions that are clicked or called
 * as handlers. Effects are read from the window's texts, its candidate list, the saved files and
 * the questions asked. Each question has to be queued with expect() before the action that raises
 * it, in the order it will come. seen grows over the life of a prompter, so its indexes count from
 * the prompter's creation and not from the last action.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <spdlog/sinks/ostream_sink.h>

#include <filesystem>
#include <sstream>

#include "app/ui/comparison_preview_panel.h"
#include "app/ui/main_window.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/startup.h"
#include "app/ui/window_state.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/paths.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/support/generated_contract.h"
#include "tests/ui/scripted_prompter.h"

namespace pactline::ui {
namespace {

namespace fs = std::filesystem;
using core::CandidateType;
using core::FormattingCandidate;
using testing::para;
using testing::ScriptedPrompter;
using testing::TempDir;

// Members are built in the order they are declared: dir has to come before store, whose path lies
// inside it, and is therefore also removed after it. A window refers to the store, so tests
// declare it after the fixture.
struct Fixture {
  Fixture() : store(file_utils::path_string(dir.path() / "settings.json")) {
    // Set in memory only, which writes no settings.json. With auto-open off, a run asks for a
    // confirmation and gives a report but makes no request to open the file.
    store.data()["auto_open_output"] = false;
  }
  TempDir dir;
  config::SettingsManager store;
};

// Reports a missing button through EXPECT and still returns null: ASSERT cannot be used in a
// function that returns a value.
QPushButton* button(const MainWindow& window, const char* name) {
  auto* b = window.findChild<QPushButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// Clicks the marker of a candidate on the left page, as the user would.
void click_marker(MainWindow& window, const std::string& id) {
  // The marker is found through its tag, whose character range is turned into a point to click.
  // The left page is used because the tag name ends in the side.
  PreviewPane* pane = window.preview()->left;
  const auto [start, end] = pane->tag_range(QString("cand-%1-left").arg(QString::fromStdString(id)));
  // A negative start means that the page has no such tag. The ASSERT leaves only this helper, and
  // the calling test goes on.
  ASSERT_GE(start, 0) << id;
  QTextCursor c(pane->text->document());
  // One character into the marker, so that the click does not land on the border with the text
  // before it.
  c.setPosition(start + 1);
  pane->text->setTextCursor(c);
  // Scrolling has to come before cursorRect(), which gives viewport coordinates that change when
  // the page moves.
  pane->text->ensureCursorVisible();
  QTest::mouseClick(pane->text->viewport(), Qt::LeftButton, {}, pane->text->cursorRect(c).center());
}

// Two spaced lines, a seal line and two empty paragraphs.
std::string sample_docx() {
  // Gives five paragraphs, the last two empty, and exactly one protected candidate, which the
  // import test looks up with is_locked().
  return testing::docx_from_body(para("第1条（目的）") + para("本文   です") + para("乙　　　　印") + para("") + para(""));
}

TEST(MainWindow, starts_empty_with_the_no_document_summary) {
  Fixture f;
  MainWindow window(f.store);
  EXPECT_EQ(window.windowTitle(), "Quorvel Pactline");
  const QRect available = window.screen()->availableGeometry();
  // The minimum is itself cut down to the screen, so the expected value is computed for the screen
  // the test runs on.
  EXPECT_EQ(window.minimumSize(), clamped_window_size(QSize(1080, 680), available));
  EXPECT_LE(window.width(), available.width());
  EXPECT_LE(window.height(), available.height());
  EXPECT_EQ(window.status_text(), "準備完了");
  EXPECT_EQ(window.file_info_text(), "(まだファイルが取り込まれていません)");
  EXPECT_EQ(window.action_stats_text(), "Wordファイルを取り込むと実行できます");
  EXPECT_FALSE(window.run_enabled());
  EXPECT_EQ(window.output_dir_text(), "(元ファイルと同じフォルダに保存)");
  EXPECT_TRUE(window.summary_text().startsWith("ファイルを取り込むと、ここに整形候補のサマリーが表示されます。"));
  EXPECT_TRUE(window.summary_text().endsWith("  ・署名欄レイアウト"));
  ScriptedPrompter prompts;
  prompts.expect("info");
  // The handler is called directly because the button is off; it has to guard itself and ask for a
  // file first.
  window._on_run_clicked();
  EXPECT_EQ(prompts.seen[0].text, "先に Word ファイルを取り込んでください。");
  QTest::mouseClick(button(window, "runButton"), Qt::LeftButton);  // off: asks nothing
}

TEST(MainWindow, first_size_fits_the_screen_and_the_place_is_kept_between_runs) {
  struct Row {
    QSize wanted;
    QRect available;
    QSize expected;
  };
  // The frame takes 16 from the width and 40 from the height of the free area. 1366×728 leaves
  // 1350×688, so only the height shrinks; 1280×680 leaves 1264×640, so both do. An empty rectangle
  // leaves the wanted size alone.
  const Row rows[] = {
      {{1280, 800}, {0, 0, 1600, 960}, {1280, 800}},
      {{1280, 800}, {0, 0, 1366, 728}, {1280, 688}},
      {{1280, 800}, {0, 0, 1280, 680}, {1264, 640}},  // 1920×1080 at 150 % less the task bar
      {{1280, 800}, {}, {1280, 800}},
  };
  for (const Row& row : rows) EXPECT_EQ(clamped_window_size(row.wanted, row.available), row.expected);

  Fixture f;
  QSize chosen;
  {
    // The block closes and destroys the first window before the second is built, so the size can
    // only come from what was kept on disk.
    MainWindow window(f.store);
    window.show();
    // Measured from the minimum, because resize() would raise a smaller size to it and the
    // comparison at the end would fail.
    chosen = window.minimumSize() + QSize(10, 10);
    window.resize(chosen);
    window.close();
  }
  EXPECT_TRUE(fs::exists(file_utils::u8path(window_state_file().toStdString())));
  EXPECT_FALSE(fs::exists(file_utils::u8path(f.store.settings_path())));  // settings.json is not the place
  MainWindow again(f.store);
  EXPECT_EQ(again.size(), chosen);
}

TEST(MainWindow, import_toggle_and_run) {
  Fixture f;
  const std::string src = f.dir.write("契約書.docx", sample_docx());
  MainWindow window(f.store);
  window.show();
  ScriptedPrompter prompts;
  prompts.expect("open_file", src);
  QTest::mouseClick(button(window, "importButton"), Qt::LeftButton);
  EXPECT_EQ(window.windowTitle(), "契約書.docx — Quorvel Pactline");
  EXPECT_TRUE(window.file_info_text().startsWith("ファイル名: 契約書.docx\nサイズ: "));
  EXPECT_TRUE(window.file_info_text().endsWith("\n段落数: 5"));
  EXPECT_TRUE(window.status_text().startsWith("取り込み完了: 契約書.docx / 候補 "));
  EXPECT_TRUE(window.run_enabled());
  const auto& list = window.candidates();
  // The order of the candidates is not assumed: the protected one is searched for and then
  // addressed by its id.
  const auto locked = std::find_if(list.begin(), list.end(), [](const auto& c) { return c.is_locked(); });
  ASSERT_NE(locked, list.end());
  const std::string locked_id = locked->id;
  EXPECT_TRUE(window.summary_text().contains("保護候補：1 件"));

  // "no" has to leave the candidate protected. This question is seen[1], since choosing the file
  // was seen[0].
  prompts.expect("yes_no", "no");
  click_marker(window, locked_id);
  // From here the iterator serves only to compute an index. That, and the reference taken below,
  // hold only as long as a toggle changes the candidate in place and does not rebuild the list.
  EXPECT_TRUE(window.candidates()[locked - list.begin()].is_locked());
  EXPECT_EQ(prompts.seen[1].title, "保護候補の解除");
  EXPECT_EQ(prompts.seen[1].text,
            "この候補は、署名欄／位置合わせの可能性があるため、初期状態では保護されています。\n\n整形対象に戻しますか？\n"
            "（後からもう一度クリックすれば再度除外できます）");
  // One "yes" both lifts the protection and switches the candidate on. Lifting lasts: the later
  // clicks switch it off and on without a question, and it no longer counts as protected in the
  // summary.
  prompts.expect("yes_no", "yes");
  click_marker(window, locked_id);
  const auto& unlocked = window.candidates()[locked - list.begin()];
  EXPECT_TRUE(unlocked.is_unlocked());
  EXPECT_TRUE(unlocked.enabled);
  click_marker(window, locked_id);  // no question any more
  EXPECT_FALSE(unlocked.enabled);
  click_marker(window, locked_id);
  EXPECT_TRUE(unlocked.enabled);
  EXPECT_FALSE(window.summary_text().contains("保護候補："));

  // Run twice: two files, the second numbered; nothing opened when auto-open is off
  // (an unscripted request to open would fail the test).
  prompts.expect("yes_no", "yes");
  // A run asks for confirmation first and reports afterwards, so after it the report is
  // seen.back() and the confirmation the entry before it.
  prompts.expect("info");
  QTest::mouseClick(window.run_button(), Qt::LeftButton);
  EXPECT_TRUE(prompts.seen.back().text.rfind("整形済みファイルを保存しました。\n\n【整形結果サマリー】\n", 0) == 0);
  EXPECT_NE(prompts.seen.back().text.find("【レイアウト保護】\n空白保護：1件"), std::string::npos);
  EXPECT_NE(prompts.seen[prompts.seen.size() - 2].text.find("【注意】"), std::string::npos);
  EXPECT_TRUE(window.status_text().startsWith("保存しました：契約書_整形済み.docx（適用 "));
  prompts.expect("yes_no", "yes");
  prompts.expect("info");
  window._on_run_clicked();
  EXPECT_TRUE(fs::exists(f.dir.path() / "契約書_整形済み.docx"));
  // A second run must not overwrite the first copy; it takes the next free number.
  EXPECT_TRUE(fs::exists(f.dir.path() / "契約書_整形済み(2).docx"));

  // The window reads the switch when it runs, so a change in the store works without a new window.
  f.store.data()["auto_open_output"] = true;
  prompts.expect("yes_no", "yes");
  prompts.expect("info");
  // The request to open follows the report, and its refusal brings the warning. The path is
  // therefore the last entry but one and the warning the last.
  prompts.expect("open", "no");
  prompts.expect("warning");
  window._on_run_clicked();
  EXPECT_EQ(prompts.seen[prompts.seen.size() - 2].text, file_utils::path_string(f.dir.path() / "契約書_整形済み(3).docx"));
  EXPECT_EQ(prompts.seen.back().text, "保存はできましたが、ファイルを自動で開けませんでした。\n保存先フォルダから手動で開いてください。");
  // "no" at the confirmation ends the run, so no report is scripted after it.
  prompts.expect("yes_no", "no");
  window._on_run_clicked();
}

TEST(MainWindow, a_marker_click_keeps_both_places_and_shows_what_a_whole_redraw_shows) {
  Fixture f;
  const std::string src = f.dir.write("長い契約.docx", testing::generated_contract(40));
  MainWindow window(f.store);
  window.resize(1280, 800);
  window.show();
  window._import_file(src);
  // The pages are drawn in portions while the event loop runs. The wait is bounded at 2000 turns
  // of 5 ms, about ten seconds, after which the test goes on with whatever has been drawn.
  const auto settle = [&] {
    for (int i = 0; i < 2000 && (window.preview()->left->render_pending() || window.preview()->right->render_pending());
         ++i) {
      QTest::qWait(5);
    }
  };
  settle();
  PreviewPane* left = window.preview()->left;
  PreviewPane* right = window.preview()->right;
  // The pages draw the window's own models, not copies of them, and a click keeps it so.
  EXPECT_TRUE(left->shown_model().is(window.workbench().original_styles()));
  // The address is kept to show that a click changes the right page's model where it stands and
  // does not swap in another one.
  const std::vector<core::ParagraphStyle>* right_model = &right->shown_model().get();
  // Candidates are taken from the second half of the document, where a page that jumped back to
  // its top would show clearly in the scroll values.
  const int middle = left->paragraph_count() / 2;
  // The two kinds act differently on the right page: a removal takes a paragraph out or brings it
  // back and so shifts what follows, while the other kind leaves the number of paragraphs alone.
  for (const bool removal : {true, false}) {
    SCOPED_TRACE(removal ? "removal" : "in place");
    const auto& list = window.candidates();
    const auto it = std::find_if(list.begin(), list.end(), [&](const FormattingCandidate& c) {
      const bool removes = c.candidate_type == CandidateType::REMOVE_EMPTY_PARAGRAPH ||
                           c.candidate_type == CandidateType::REMOVE_EXTRA_BREAK;
      return !c.is_locked() && removes == removal && c.paragraph_index > middle;
    });
    ASSERT_NE(it, list.end());
    left->scroll_to_paragraph(it->paragraph_index - 4, 0.5);
    // The pending events are handled first, so that the values read next are the places where both
    // pages have come to rest.
    QApplication::processEvents();
    const int left_value = left->scrollbar->value();
    const int right_value = right->scrollbar->value();
    const QString shown_before = right->text->toPlainText();
    window._on_candidate_toggle(it->id);
    EXPECT_EQ(&right->shown_model().get(), right_model);
    // Two units of slack for rounding; a jump to another paragraph would be far larger.
    EXPECT_NEAR(left->scrollbar->value(), left_value, 2);
    EXPECT_NEAR(right->scrollbar->value(), right_value, 2);
    // What the click alone has produced is kept here and compared below with a complete redraw. A
    // difference means that the partial update left something stale, in the text, the tags or the
    // counts.
    const QString shown = right->text->toPlainText();
    const auto tags = right->tags();
    const auto left_tags = left->tags();
    const QString summary = window.summary_text();
    const QString stats = window.action_stats_text();
    if (removal) {
      EXPECT_NE(shown, shown_before);  // the paragraph is back (or gone)
    }
    window._refresh_virtual_only();  // the whole model computed again, both pages drawn anew
    window._refresh_summary();       // and the candidates counted again
    window._refresh_action_bar();
    settle();
    // A complete refresh may put another model in place, so the next round compares with the
    // current address.
    right_model = &right->shown_model().get();
    EXPECT_EQ(shown, right->text->toPlainText());
    EXPECT_TRUE(tags == right->tags());
    EXPECT_TRUE(left_tags == left->tags());
    EXPECT_EQ(summary, window.summary_text());
    EXPECT_EQ(stats, window.action_stats_text());
  }
}

TEST(MainWindow, a_switch_stored_as_zero_reads_off_in_the_summary_the_dialog_and_the_save) {
  Fixture f;
  // The number 0, not false: the summary, the dialog and the run each read the switch, and they
  // have to agree on what it means.
  f.store.data()["auto_open_output"] = 0;
  const std::string src = f.dir.write("a.docx", sample_docx());
  MainWindow window(f.store);
  EXPECT_TRUE(window.summary_text().contains("自動オープン: いいえ"));
  EXPECT_FALSE(SettingsDialog(&window, f.store.data(), {}).auto_open_box()->isChecked());
  window._import_file(src);
  ScriptedPrompter prompts;
  prompts.expect("yes_no", "yes");
  prompts.expect("info");
  window._on_run_clicked();  // an unscripted request to open would fail here
  EXPECT_TRUE(fs::exists(f.dir.path() / "a_整形済み.docx"));
}

// A style option the analysis cannot read is named once, when the analysis first meets it;
// the other kinds are proposed as ever, and a new bad value is named again.
TEST(MainWindow, a_style_option_that_cannot_be_read_is_named_once) {
  Fixture f;
  // Text where a number is needed, set before the window exists, so that the first analysis is the
  // one to meet it.
  f.store.data()["style_options"]["line_spacing"] = "広め";
  const std::string src = f.dir.write("a.docx", sample_docx());
  MainWindow window(f.store);
  {
    ScriptedPrompter prompts;
    prompts.expect("warning");
    window._import_file(src);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, "設定の確認");
    EXPECT_NE(prompts.seen[0].text.find("設定「line_spacing」は数値で指定してください（指定値: \"広め\"）。"),
              std::string::npos)
        << prompts.seen[0].text;
  }
  EXPECT_TRUE(std::any_of(window.candidates().begin(), window.candidates().end(),
                          [](const auto& c) { return c.candidate_type == CandidateType::NORMALIZE_SPACE; }));
  {
    ScriptedPrompter quiet;  // the same settings again: nothing more is shown
    window._import_file(src);
    window._reanalyze_if_imported();
    EXPECT_TRUE(quiet.seen.empty());
  }
  config::Json changed = f.store.data();
  changed["style_options"]["line_spacing"] = 1.5;
  // No question is scripted for this step, because a value that can be read gives nothing to
  // report.
  window.apply_saved_settings(changed);
  // Now another option is bad while line_spacing is good, so the warning has to name margin_policy
  // alone.
  changed["style_options"]["margin_policy"] = 0;
  ScriptedPrompter again;
  again.expect("warning");
  window.apply_saved_settings(changed);
  ASSERT_EQ(again.seen.size(), 1u);
  EXPECT_NE(again.seen[0].text.find("設定「margin_policy」"), std::string::npos) << again.seen[0].text;
  EXPECT_EQ(again.seen[0].text.find("line_spacing"), std::string::npos) << again.seen[0].text;
}

TEST(MainWindow, a_settings_file_with_a_byte_order_mark_is_no_first_run) {
  TempDir dir;
  // The three bytes before the brace are the UTF-8 byte order mark. The last hex escape ends at
  // the brace, which is no hex digit; a letter from a to f in its place would be read as part of
  // the number.
  const std::string path = dir.write("settings.json", "\xEF\xBB\xBF{\"output_dir\": \"/srv/契約\"}");
  config::SettingsManager store(path);
  store.load();
  MainWindow window(store);
  int launched = 0;
  // The launcher is replaced by a counter, so that no real wizard opens and waits for input.
  window.wizard_launcher = [&] { ++launched; };
  window.show_wizard_if_first_run();
  // Longer than the 120 ms after which a wizard would open, so a count of zero really means that
  // none was started.
  QTest::qWait(200);
  EXPECT_EQ(launched, 0);
  EXPECT_EQ(window.output_dir_text(), "/srv/契約");
}

TEST(MainWindow, tracked_save_and_the_change_list_from_the_completion_report) {
  Fixture f;
  const std::string src = f.dir.write("契約書.docx", sample_docx());
  MainWindow window(f.store);
  window._import_file(src);
  ASSERT_NE(window.track_changes_box(), nullptr);
  EXPECT_EQ(window.track_changes_box()->text(), "変更履歴付きで保存");
  window.track_changes_box()->setChecked(true);

  ScriptedPrompter prompts;
  prompts.expect("yes_no", "yes");
  // The second argument is the button pressed in the report. It saves the change list, and the
  // next "info" is the message that confirms it.
  prompts.expect("info", "変更一覧を保存");
  prompts.expect("info");
  window._on_run_clicked();
  EXPECT_TRUE(window.status_text().startsWith("保存しました：契約書_整形済み(変更履歴).docx（適用 "));
  const std::string report = prompts.seen[1].text;
  // The sample has 13 characters that are not blank: 7 in the heading, brackets included, 4 in
  // 本文です and 2 in 乙 and 印.
  EXPECT_NE(report.find("\n\n文言の変更：なし（非空白文字 13 字を照合）"), std::string::npos) << report;
  EXPECT_EQ(prompts.seen[2].text, "変更一覧を保存しました。\n" +
                                      file_utils::path_string(f.dir.path() / "契約書_整形済み(変更履歴)_変更一覧.csv"));
  const std::string csv = testing::read_bytes(file_utils::path_string(f.dir.path() / "契約書_整形済み(変更履歴)_変更一覧.csv"));
  // The list starts with a byte order mark, followed directly by the quoted header.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF\"条\",\"段落\"", 0), 0u);
  // Paragraph numbers count from one here, so the spaced line is 2. Its three blanks become one in
  // the last column.
  EXPECT_NE(csv.find("\"2\",\"空白整理\",\"本文   です\",\"本文   です\",\"本文 です\""), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n\r\n\"文言の変更：なし"), std::string::npos);
  const auto entries = testing::unzip(testing::read_bytes(file_utils::path_string(f.dir.path() / "契約書_整形済み(変更履歴).docx")));
  // The body is taken by its position as third entry of the archive, so this depends on the order
  // in which the entries are written.
  const std::string xml = entries[2].second;
  EXPECT_NE(xml.find("w:author=\"Quorvel Pactline（"), std::string::npos);

  // One reviewer name for all revisions, from the settings.
  f.store.set("revision_author", "法務部");
  prompts.expect("yes_no", "yes");
  prompts.expect("info");
  window._on_run_clicked();
  // The second tracked copy is the one numbered (2); the name set in the store just before has to
  // be in it without a new window.
  const std::string one = testing::unzip(
      testing::read_bytes(file_utils::path_string(f.dir.path() / "契約書_整形済み(変更履歴)(2).docx")))[2].second;
  EXPECT_NE(one.find("w:author=\"法務部\""), std::string::npos);
  // The program's own name must be gone from the revisions, not merely joined by the reviewer's.
  EXPECT_EQ(one.find("Quorvel"), std::string::npos);

  // Unticked, the plain copy; closing the report without the button writes no list.
  window.track_changes_box()->setChecked(false);
  prompts.expect("yes_no", "yes");
  prompts.expect("info");
  window._on_run_clicked();
  // The plain copy has a name of its own without the 変更履歴 suffix, so it gets no number despite the
  // two tracked copies beside it.
  EXPECT_TRUE(fs::exists(f.dir.path() / "契約書_整形済み.docx"));
  EXPECT_FALSE(fs::exists(f.dir.path() / "契約書_整形済み_変更一覧.csv"));
  EXPECT_EQ(prompts.last_actions, QStringList({"ファイルを開く", "フォルダを開く", "変更一覧を保存"}));

  // 「フォルダを開く」 opens the folder the copy was saved in.
  prompts.expect("yes_no", "yes");
  prompts.expect("info", "フォルダを開く");
  prompts.expect("open", "yes");
  window._on_run_clicked();
  // The last question carries the folder, not the path of the saved file.
  EXPECT_EQ(prompts.seen.back().text, file_utils::path_string(f.dir.path()));
}

TEST(MainWindow, failed_imports_keep_the_earlier_document) {
  Fixture f;
  const std::string src = f.dir.write("a.docx", sample_docx());
  MainWindow window(f.store);
  window._import_file(src);
  // Toggling a protected candidate would ask a question, and nothing is scripted yet, so the first
  // one has to be an ordinary one.
  ASSERT_FALSE(window.candidates().front().is_locked());
  window._on_proposal_toggle(0);
  ASSERT_FALSE(window.candidates().front().enabled);
  const auto count = window.candidates().size();

  ScriptedPrompter prompts;
  // A changed choice: another import asks first, and "no" reads nothing.
  prompts.expect("yes_no", "no");
  window._import_file(f.dir.write("b.docx", sample_docx()));
  EXPECT_EQ(prompts.seen.back().title, "確認");
  EXPECT_EQ(prompts.seen.back().text,
            "切り替えた候補の選択がまだ保存されていません。\n別の文書を取り込むと、この選択は失われます。続けますか？");
  EXPECT_EQ(window.imported()->file_name, "a.docx");
  prompts.expect("yes_no", "yes");
  prompts.expect("error");
  window._import_file(f.dir.write("notes.txt", "x"));
  EXPECT_EQ(prompts.seen.back().title, "読み込みエラー");
  EXPECT_EQ(prompts.seen.back().text, "docxファイルを選択してください。");
  // The failed import left the changed choice unsaved, so the question comes again before the next
  // file is read.
  prompts.expect("yes_no", "yes");
  prompts.expect("error");
  // The right extension with content that is no archive: this import fails while reading, not at
  // the check of the name.
  window._import_file(f.dir.write("broken.docx", "junk"));
  EXPECT_EQ(window.imported()->file_name, "a.docx");
  EXPECT_EQ(window.candidates().size(), count);
  EXPECT_FALSE(window.candidates().front().enabled);
}

TEST(MainWindow, drops_import_only_the_first_docx) {
  Fixture f;
  const std::string a = f.dir.write("a.docx", sample_docx());
  const std::string b = f.dir.write("b.docx", sample_docx());
  MainWindow window(f.store);
  ScriptedPrompter prompts;
  prompts.expect("warning");
  // With no docx among them the warning lists the dropped paths, and neither the status nor the
  // document changes.
  window.handle_dropped_paths({"C:/x.txt", "C:/y.pdf"});
  EXPECT_EQ(prompts.seen[0].title, "非対応");
  EXPECT_EQ(prompts.seen[0].text, ".docx ファイルのみ受け付けます。\n（ドロップ内容: C:/x.txt, C:/y.pdf）");
  EXPECT_EQ(window.status_text(), "準備完了");
  EXPECT_FALSE(window.imported());

  prompts.expect("info");
  // The text file is passed over, and a is taken because it comes before b in the drop.
  window.handle_dropped_paths({"C:/x.txt", a, b});
  EXPECT_EQ(prompts.seen[1].text, "複数の docx がドロップされました。最初の 1 件を取り込みます:\n" + a);
  EXPECT_EQ(window.imported()->file_name, "a.docx");
}

TEST(MainWindow, without_drag_and_drop_the_hint_shows) {
  Fixture f;
  MainWindow window(f.store, false);
  EXPECT_EQ(window.status_text(),
            "ドラッグ＆ドロップ機能を初期化できませんでした。「Wordファイルを取り込む」ボタンをご利用ください。");
  EXPECT_FALSE(window.acceptDrops());
}

TEST(MainWindow, output_folder_and_settings_hooks) {
  Fixture f;
  const std::string src = f.dir.write("a.docx", sample_docx());
  MainWindow window(f.store);
  window._import_file(src);
  // Switches the first proposal off; the rest of the test follows this one choice through the
  // changes of settings.
  window._on_proposal_toggle(0);
  ScriptedPrompter prompts;
  const std::string out = file_utils::path_string(f.dir.path() / "出力");
  prompts.expect("folder", out);
  window._on_change_output_dir();
  EXPECT_EQ(window.output_dir_text().toStdString(), out);
  EXPECT_EQ(window.status_text(), "保存先を変更しました。");
  // A new folder is written to the settings file at once, without a visit to the settings dialog.
  EXPECT_NE(testing::read_bytes(f.store.settings_path()).find("出力"), std::string::npos);
  EXPECT_FALSE(window.candidates().front().enabled);  // choices kept

  // The zoom alone analyses nothing again: the same list, the same history.
  config::Json changed = f.store.data();
  changed["preview_zoom"] = 110;
  // The address of the list's storage: if it is the same after the save, the candidates were not
  // computed again, and the undo history has survived with them.
  const auto* list_before = window.candidates().data();
  window.apply_saved_settings(changed);
  EXPECT_EQ(window.status_text(), "設定を保存しました。");
  EXPECT_EQ(window.candidates().data(), list_before);
  EXPECT_TRUE(window.workbench().can_undo());

  // Switching a rule off does need a new analysis. The one changed choice belongs to another kind
  // than the blanks, so 1 of 1 is carried over.
  changed["enabled_rules"]["remove_extra_space"] = false;
  window.apply_saved_settings(changed);
  EXPECT_EQ(window.status_text(), "設定を保存しました。切り替えた選択 1 件のうち 1 件を引き継ぎました。");
  EXPECT_EQ(window.preview()->left->zoom_percent(), 110);
  EXPECT_TRUE(std::none_of(window.candidates().begin(), window.candidates().end(),
                           [](const auto& c) { return c.candidate_type == CandidateType::NORMALIZE_SPACE; }));
  // The re-analysis keeps the choice of a proposal that is still there.
  EXPECT_FALSE(window.candidates().front().enabled);

  // The wizard's result is applied as well but announced in words of its own.
  window.apply_wizard_result(f.store.data());
  EXPECT_EQ(window.status_text(), "初期設定を保存しました。");
}

TEST(MainWindow, an_unwritable_settings_file_is_reported_and_the_window_goes_on) {
  TempDir dir;
  const std::string blocker = dir.write("blocker", "x");
  // The path leads through a plain file, so its folder cannot be made and saving has to fail.
  config::SettingsManager store(file_utils::path_string(fs::path(blocker) / "settings.json"));
  MainWindow window(store);
  ScriptedPrompter prompts;
  prompts.expect("error");
  config::Json changed = store.data();
  changed["output_dir"] = "/srv/out";
  window.apply_saved_settings(changed);
  EXPECT_EQ(prompts.seen[0].title, "エラー");
  // The new folder counts for the running window although it could not be written.
  EXPECT_EQ(window.output_dir_text(), "/srv/out");
  EXPECT_EQ(window.status_text(), "設定を保存しました。");
}

TEST(MainWindow, the_wizard_opens_120_ms_after_start_only_on_a_first_run) {
  TempDir dir;
  config::SettingsManager first(file_utils::path_string(dir.path() / "s.json"));
  first.load();
  ASSERT_TRUE(first.is_first_run());
  MainWindow window(first);
  int launched = 0;
  window.wizard_launcher = [&] { ++launched; };
  window.show_wizard_if_first_run();
  // 60 ms lies before the 120 ms mark; the next wait brings the total to at least 210 ms, well
  // past it.
  QTest::qWait(60);
  EXPECT_EQ(launched, 0);
  QTest::qWait(150);
  EXPECT_EQ(launched, 1);

  // The same path loaded again no longer counts as a first run. The launcher above only counted
  // and saved nothing, so the first start itself has to leave the trace.
  config::SettingsManager later(file_utils::path_string(dir.path() / "s.json"));
  later.load();
  MainWindow second(later);
  second.wizard_launcher = [&] { ++launched; };
  second.show_wizard_if_first_run();
  QTest::qWait(200);
  EXPECT_EQ(launched, 1);
}

TEST(Startup, banner_path_lines_and_a_settings_array) {
  std::ostringstream out;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
  // Only the message is written, so the text can be compared without time stamps and levels.
  sink->set_pattern("%v");
  auto& log = logging::get_logger();
  // The logger is shared by the whole program and the sink writes to a local stream, so the sink
  // has to be taken off again before the test ends. No ASSERT may stand in between, since it would
  // leave the test early.
  log.sinks().push_back(sink);
  log_banner(log);
  for (const auto& [key, value] : paths::describe()) log.info("  path {} = {}", key, value);
  TempDir dir;
  // Valid JSON, but an array and not an object: the defaults are used and the file stays as it is.
  const std::string path = dir.write("settings.json", "[1, 2]");
  const auto store = load_settings_for_startup(path);
  log.sinks().pop_back();

  const std::string text = out.str();
  const std::string rule(60, '=');
  EXPECT_EQ(text.rfind(rule + "\nQuorvel Pactline  v1.0.0-preview\n" + rule + "\nfrozen = False\n", 0), 0u) << text;
  std::size_t path_lines = 0;
  // The search resumes one character after each hit; the leading newline makes it count lines and
  // not mentions within a line.
  for (std::size_t pos = text.find("\n  path "); pos != std::string::npos; pos = text.find("\n  path ", pos + 1)) {
    ++path_lines;
  }
  EXPECT_EQ(path_lines, 7u);
  EXPECT_NE(text.find("JSON オブジェクトではありません"), std::string::npos);
  // An unusable file is still a file, so the start must not be taken for a first run.
  EXPECT_FALSE(store->is_first_run());
  EXPECT_EQ(store->data(), config::DEFAULT_SETTINGS());
  EXPECT_EQ(testing::read_bytes(path), "[1, 2]");
}

// A settings file in Shift_JIS: the window starts on the defaults, says so once, and the
// file is written only when the user saves settings.
TEST(Startup, a_settings_file_not_in_utf8_is_reported_once_and_kept_until_the_user_saves) {
  TempDir dir;
  // 0x8C cannot begin a character in UTF-8, so the file fails to decode before its JSON is looked
  // at.
  const std::string sjis = "{\"output_dir\": \"\x8C\x5F\x96\xF1\"}";
  const std::string path = dir.write("settings.json", sjis);
  const auto store = load_settings_for_startup(path);
  EXPECT_FALSE(store->is_first_run());
  {
    ScriptedPrompter prompts;
    prompts.expect("warning");
    MainWindow window(*store);
    tell_settings_problem(&window, *store);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_NE(prompts.seen[0].text.find("UTF-8 として読めません"), std::string::npos);
    window.show_wizard_if_first_run();
    // Waits out the wizard's delay while the prompter is still in place; the bytes are compared
    // only after that.
    QTest::qWait(200);
  }
  EXPECT_EQ(testing::read_bytes(path), sjis);
  config::Json changed = store->data();
  changed["output_dir"] = "/srv/出力";
  // A new window on the same store: its save is the first thing allowed to replace the old bytes.
  MainWindow window(*store);
  window.apply_saved_settings(changed);
  EXPECT_NE(testing::read_bytes(path).find("/srv/出力"), std::string::npos);
}

TEST(MainWindow, keys_and_the_last_folder) {
  Fixture f;
  const std::string src = f.dir.write("契約書.docx", sample_docx());
  MainWindow window(f.store);
  window.show();
  QApplication::setActiveWindow(&window);
  // Shortcuts go to the active window, so the keys are sent only once the window has become
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ScriptedPrompter prompts;
  prompts.expect("open_file", src);
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(window.imported());
  // An empty answer is a cancelled file choice. It is there to read the folder the dialog started
  // in, which has to be that of the last import.
  prompts.expect("open_file", "");
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(prompts.last_open_start, file_utils::path_string(f.dir.path()));
  prompts.expect("yes_no", "no");
  QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(prompts.seen.back().title, "整形の実行確認");
}

TEST(MainWindow, an_output_folder_that_cannot_be_made_is_told_in_a_sentence_of_ours) {
  // An output folder that cannot be created: a plain file stands where it should go.
  Fixture f;
  const std::string src = f.dir.write("a.docx", sample_docx());
  const std::string blocker = f.dir.write("blocker", "x");
  // Set before the window is built; the folder would have to lie inside a plain file, so the run
  // can only fail when it prepares the output.
  f.store.data()["output_dir"] = file_utils::path_string(fs::path(blocker) / "out");
  MainWindow window(f.store);
  window._import_file(src);
  ScriptedPrompter prompts;
  prompts.expect("yes_no", "yes");
  prompts.expect("error");
  QTest::mouseClick(window.run_button(), Qt::LeftButton);
  EXPECT_EQ(prompts.seen.back().title, "整形エラー");
  const std::string& text = prompts.seen.back().text;
  EXPECT_EQ(text.rfind("保存先フォルダを用意できませんでした（", 0), 0u) << text;
  // Words from the system's own error message must not leak into the sentence shown to the user.
  for (const char* system_words : {"filesystem", "error", "directory", "Not a"}) {
    EXPECT_EQ(text.find(system_words), std::string::npos) << text;
  }
}

TEST(MainWindow, tables_are_named_in_the_summary_and_kept_in_place_in_both_pages) {
  Fixture f;
  // One paragraph in each of the four cells gives the 4段落 of the summary and the 2行×2列 of the
  // placeholder.
  const std::string cell = "<w:tc><w:p><w:r><w:t>甲</w:t></w:r></w:p></w:tc>";
  const std::string table = "<w:tbl><w:tr>" + cell + cell + "</w:tr><w:tr>" + cell + cell + "</w:tr></w:tbl>";
  // Two empty paragraphs before the table: removing one moves the table up on the right page.
  const std::string src =
      f.dir.write("t.docx", testing::docx_from_body(para("第1条（目的）") + para("") + para("") + para("") + table +
                                                    para("第2条（期間）")));
  MainWindow window(f.store);
  window._import_file(src);
  EXPECT_TRUE(window.summary_text().contains("整形の対象外:\n  ・表の中の文章（表1個、4段落）は整形の対象外です。"))
      << window.summary_text().toStdString();
  const QString block = "［表 2行×2列：整形の対象外］";
  // Finds the line just above the table's placeholder. The invisible word joiners (U+2060) are
  // removed first, because indexOf() compares whole lines; a missing placeholder, or one on the
  // first line, gives an empty string.
  auto line_before_block = [&](PreviewPane* pane) {
    const QStringList lines = pane->text->toPlainText().remove(QChar(0x2060)).split('\n');
    const int at = lines.indexOf(block);
    return at > 0 ? lines[at - 1] : QString();
  };
  // The left page still shows the empty paragraphs, so one of them stands directly above the
  // table.
  EXPECT_TRUE(line_before_block(window.preview()->left).startsWith("（空段落）"));
  EXPECT_EQ(window.preview()->right->text->toPlainText().count(block), 1);
  EXPECT_EQ(window.preview()->left->text->toPlainText().count(block), 1);
  const QStringList right_lines = window.preview()->right->text->toPlainText().split('\n');
  // On the right page the second heading has to follow directly after the table, although the
  // paragraphs above have moved up.
  EXPECT_EQ(right_lines.indexOf(block) + 1, right_lines.indexOf(QRegularExpression("^第2条.*")));
}

}  // namespace
}  // namespace pactline::ui
