// The list of proposals under the pages, the history of the choices and the guarded import,
// driven through the real widgets by their object names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/ui/comparison_preview_panel.h"
#include "app/ui/findings_section.h"
#include "app/ui/main_window.h"
#include "app/ui/proposal_list.h"
#include "app/ui/text_tooltip.h"
#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"
#include "tests/ui/scripted_prompter.h"

namespace pactline::ui {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::para;
using testing::ScriptedPrompter;
using testing::TempDir;

// Drives the real main window through imports of small Word files built in memory and checks what
// its widgets show. A fixture owns a temporary folder, a settings store and the window; the tests
// write a docx into the folder, import it, then act by clicks, keys and filter changes on widgets
// found by object name. Answers to dialogs are queued in a scripted prompter before the action
// that asks, and its record of questions is checked afterwards. Table rows are turned into
// candidates through the list's own mapping, since filters and sorting reorder them.
std::string sized(std::string_view text, int half_points) {
  return "<w:p><w:r><w:rPr><w:sz w:val=\"" + std::to_string(half_points) + "\"/></w:rPr><w:t>" + std::string(text) +
         "</w:t></w:r></w:p>";
}

// Two runs off the size, a spaced line, a protected seal line and two empty paragraphs.
std::string contract() {
  // Paragraph indexes count from 0, so the 28 half-point run (14pt) is paragraph 1 and the 24
  // half-point run (12pt) is paragraph 2. Tests rely on this through ids such as "size:1:0",
  // paragraph 1, run 0; inserting a paragraph before them shifts those ids.
  return testing::docx_from_body(para("第1条（目的）") + sized("本文です。", 28) + sized("次の文です。", 24) +
                                 para("本文   です") + para("乙　　　　印") + para("") + para(""));
}

// Typed as an input method hands text over: one key event carrying the characters.
void type_text(QWidget* target, const QString& text) {
  // The key code is 0 because only the text matters. sendEvent delivers at once and does not take
  // ownership, so the event can live on the stack.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

// Member order matters: the store's path comes from the folder and the window is built on the
// store, so they are constructed in that order and destroyed in reverse, window first.
struct Window {
  Window() : store(file_utils::path_string(dir.path() / "settings.json")) {
    store.data()["auto_open_output"] = false;
    // The window sits in an optional so that the setting above is already in the store when its
    // constructor runs.
    window.emplace(store);
    window->resize(1366, 768);
    window->show();
  }
  template <typename T>
  T* find(const char* name) const {
    auto* w = window->findChild<T*>(name);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A wrong name is reported here, but the null pointer still goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QTableView* table() const { return find<QTableView>("proposalTable"); }
  ProposalList* list() const { return window->proposal_list(); }
  std::size_t count(CandidateType type) const {
    const auto& all = window->candidates();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& c) { return c.candidate_type == type; }));
  }
  // A row number is not an index into candidates(): position_at translates it under the current
  // filter and sort order. The result is a reference into the window's live list, not a copy.
  const FormattingCandidate& at_row(int row) const { return window->candidates()[list()->position_at(row)]; }
  void select_kind(std::string_view label) const {
    auto* box = find<QComboBox>("kindFilter");
    // findText gives -1 for an unknown label, which leaves the box with no choice instead of
    // failing, so the label must match the box's text exactly.
    box->setCurrentIndex(box->findText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
  }

  TempDir dir;
  config::SettingsManager store;
  std::optional<MainWindow> window;
};

TEST(ProposalList, lists_every_proposal_with_what_it_changes_and_filters_them) {
  Window w;
  ScriptedPrompter prompts;
  w.window->_import_file(w.dir.write("契約.docx", contract()));
  const auto& all = w.window->candidates();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(w.list()->visible_rows(), static_cast<int>(all.size()));
  EXPECT_EQ(w.list()->heading_text(), QString("変更候補の一覧（%1 件）").arg(all.size()));
  // Reading order, the article each stands in, and from → to.
  bool found_size = false;
  for (int row = 0; row < w.list()->visible_rows(); ++row) {
    if (row > 0) {
      // Less-or-equal, since one paragraph may carry several proposals.
      EXPECT_LE(w.at_row(row - 1).paragraph_index, w.at_row(row).paragraph_index);
    }
    const auto model_row = w.table()->model()->index(row, ProposalTableModel::CHANGE);
    if (w.at_row(row).id == "size:1:0") {
      found_size = true;
      EXPECT_EQ(model_row.data().toString(), "14pt → 10.5pt");
      EXPECT_EQ(model_row.siblingAtColumn(ProposalTableModel::ARTICLE).data().toString(), "第1条（目的）");
      EXPECT_EQ(model_row.siblingAtColumn(ProposalTableModel::STATE).data().toString(), "対象");
      EXPECT_TRUE(model_row.data(Qt::ToolTipRole).toString().startsWith("文字サイズ統一：14pt → 10.5pt"));
    }
  }
  // Without this flag the checks inside the loop would pass silently if the row never appeared.
  EXPECT_TRUE(found_size);

  w.select_kind("文字サイズ統一");
  EXPECT_EQ(w.list()->visible_rows(), 2);
  // The heading changes form under a filter: it gives the total first, then the number shown.
  EXPECT_EQ(w.list()->heading_text(), QString("変更候補の一覧（%1 件中 2 件を表示）").arg(all.size()));
  auto* state = w.find<QComboBox>("stateFilter");
  state->setCurrentIndex(state->findText("保護"));
  // The two filters combine: neither size proposal is protected, so nothing is left. Lifting the
  // kind filter then leaves the one protected proposal, the seal line.
  EXPECT_EQ(w.list()->visible_rows(), 0);
  w.select_kind("すべての種類");
  ASSERT_EQ(w.list()->visible_rows(), 1);
  EXPECT_TRUE(w.at_row(0).is_locked());
  state->setCurrentIndex(0);

  // The search reads the text, the change and the reason.
  type_text(w.find<QLineEdit>("proposalSearch"), "次の文");
  ASSERT_EQ(w.list()->visible_rows(), 1);
  EXPECT_EQ(w.at_row(0).id, "size:2:0");
  // Typed text is inserted at the cursor, so the box must be emptied before the next search or the
  // two terms would run together.
  w.find<QLineEdit>("proposalSearch")->clear();
  // This string stands in the change column and not in the paragraph, so a match shows that the
  // search covers more than the document text.
  type_text(w.find<QLineEdit>("proposalSearch"), "12pt → 10.5pt");
  ASSERT_EQ(w.list()->visible_rows(), 1);
  EXPECT_EQ(w.at_row(0).id, "size:2:0");
  w.find<QLineEdit>("proposalSearch")->clear();

  // Sorting by kind, then back by paragraph.
  w.table()->sortByColumn(ProposalTableModel::KIND, Qt::AscendingOrder);
  // Kinds are compared by their enum values, so the sort has to follow that order and not the
  // labels.
  for (int row = 1; row < w.list()->visible_rows(); ++row) EXPECT_LE(w.at_row(row - 1).candidate_type, w.at_row(row).candidate_type);
  w.table()->sortByColumn(ProposalTableModel::PARAGRAPH, Qt::AscendingOrder);
  EXPECT_TRUE(prompts.seen.empty());
}

TEST(ProposalList, bulk_switches_are_undone_and_redone_by_keys_and_buttons) {
  Window w;
  ScriptedPrompter prompts;
  w.window->_import_file(w.dir.write("契約.docx", contract()));
  const auto& all = w.window->candidates();
  // Counts afresh from the live list on each call, so the same lambda serves after every switch,
  // undo and redo.
  const auto sizes_on = [&] {
    return std::count_if(all.begin(), all.end(), [](const auto& c) { return c.candidate_type == CandidateType::FONT_SIZE_UNIFY && c.enabled; });
  };
  auto* undo = w.find<QPushButton>("undoButton");
  auto* redo = w.find<QPushButton>("redoButton");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(w.find<QPushButton>("includeKindButton")->isEnabled());  // no kind chosen

  w.select_kind("文字サイズ統一");
  QTest::mouseClick(w.find<QPushButton>("excludeKindButton"), Qt::LeftButton);
  EXPECT_EQ(sizes_on(), 0);
  EXPECT_EQ(w.window->status_text(), "2 件を除外しました。");
  EXPECT_EQ(w.table()->model()->index(0, ProposalTableModel::STATE).data().toString(), "除外");
  EXPECT_TRUE(undo->isEnabled());
  // The markers show it: the size markers are grey now.
  const QString marker = w.window->preview()->left->marker_message("size:1:0");
  EXPECT_NE(marker.indexOf("状態：除外"), -1);

  // The key goes to the page here and to the table below: undo and redo must work wherever the
  // focus is. The count of enabled sizes runs 0, 2, 0, 2, 0 from the exclusion to the last redo.
  QTest::keyClick(w.window->preview()->left->text, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(sizes_on(), 2);
  EXPECT_EQ(w.window->status_text(), "元に戻しました（2 件）");
  EXPECT_TRUE(redo->isEnabled());
  QTest::keyClick(w.table(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(sizes_on(), 0);
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_EQ(sizes_on(), 2);
  QTest::mouseClick(redo, Qt::LeftButton);
  EXPECT_EQ(sizes_on(), 0);

  // A selection with a protected proposal asks once; "no" includes the others only.
  w.select_kind("すべての種類");
  w.table()->selectAll();
  // The answer has to be queued before the click, because the question is asked while the click is
  // being handled.
  prompts.expect("yes_no", "no");
  QTest::mouseClick(w.find<QPushButton>("includeSelectionButton"), Qt::LeftButton);
  EXPECT_EQ(prompts.seen.back().title, "保護候補の解除");
  EXPECT_NE(prompts.seen.back().text.find("保護候補が 1 件"), std::string::npos);
  EXPECT_EQ(sizes_on(), 2);
  // This iterator is used to the end of the undo steps, so it depends on switching and undo
  // changing candidates in place without rebuilding the list.
  const auto locked = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.is_protected(); });
  ASSERT_NE(locked, all.end());
  EXPECT_TRUE(locked->is_locked());
  prompts.expect("yes_no", "yes");
  QTest::mouseClick(w.find<QPushButton>("includeSelectionButton"), Qt::LeftButton);
  EXPECT_TRUE(locked->is_unlocked());
  EXPECT_TRUE(locked->enabled);
  // No answer is queued: excluding asks nothing, even with the unlocked proposal in the selection.
  QTest::mouseClick(w.find<QPushButton>("excludeSelectionButton"), Qt::LeftButton);
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const auto& c) { return c.enabled; }));
  // The first undo takes back the exclusion, the second the inclusion answered with "yes". That
  // restores the lock as well, and leaves the sizes as the "no" answer had set them.
  QTest::keyClick(w.table(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(w.table(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(locked->is_locked());
  EXPECT_EQ(sizes_on(), 2);

  // Space on a row switches it.
  w.table()->clearSelection();
  w.table()->setCurrentIndex(w.table()->model()->index(0, 0));
  // Id and state are copied before the key press. The candidate is then looked up by id, so the
  // check does not depend on it keeping its row.
  const std::string first_id = w.at_row(0).id;
  const bool before = w.at_row(0).enabled;
  QTest::keyClick(w.table(), Qt::Key_Space);
  EXPECT_NE(w.window->candidates()[*w.window->workbench().find(first_id)].enabled, before);
}

TEST(ProposalList, enter_and_double_click_jump_both_pages_and_mark_the_paragraph) {
  Window w;
  ScriptedPrompter prompts;
  std::string body = para("第1条（目的）");
  // The heading is paragraph 0 and these are 1 to 150, so the odd-sized one lands on 151. The 80
  // paragraphs after it leave room to scroll it to the top of the page.
  for (int i = 0; i < 150; ++i) body += para("本文の段落です。");
  body += sized("大きな字の段落です。", 28);  // paragraph 151
  for (int i = 0; i < 80; ++i) body += para("本文の段落です。");
  w.window->_import_file(w.dir.write("長い.docx", testing::docx_from_body(body)));
  w.select_kind("文字サイズ統一");
  ASSERT_EQ(w.list()->visible_rows(), 1);
  w.table()->setFocus();
  w.table()->setCurrentIndex(w.table()->model()->index(0, 0));
  QTest::keyClick(w.table(), Qt::Key_Return);
  PreviewPane* left = w.window->preview()->left;
  EXPECT_EQ(left->top_paragraph().first, 151);
  EXPECT_EQ(left->highlighted_paragraph(), 151);
  EXPECT_EQ(w.window->preview()->right->highlighted_paragraph(), 151);

  // Back to the start, so that reaching 151 again can only come from the double click.
  left->scroll_to_paragraph(0, 0.0);
  const QRect cell = w.table()->visualRect(w.table()->model()->index(0, 1));
  // Item views take mouse events on their viewport, and visualRect is in viewport coordinates. The
  // single click first makes this the pressed cell; a double click on a cell not pressed before is
  // handled as a plain press.
  QTest::mouseClick(w.table()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(w.table()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(left->top_paragraph().first, 151);

  // Closing the list and bringing it back.
  QTest::mouseClick(w.find<QPushButton>("closeProposalListButton"), Qt::LeftButton);
  EXPECT_FALSE(w.list()->isVisible());
  auto* toggle = w.find<QPushButton>("proposalListButton");
  // The button must follow the list even when the list is closed by its own button, or the next
  // click would hide it instead of showing it.
  EXPECT_FALSE(toggle->isChecked());
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(w.list()->isVisible());
}

TEST(ProposalList, every_marker_says_what_it_changes_and_markers_of_one_kind_are_numbered) {
  Window w;
  ScriptedPrompter prompts;
  // Two runs of different size in one paragraph give two markers of the same kind side by side,
  // which is what brings out the numbering. Their ids differ only in the last part, the run.
  const std::string two_runs = "<w:p><w:r><w:rPr><w:sz w:val=\"28\"/></w:rPr><w:t>甲は</w:t></w:r>"
                               "<w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>乙に通知する。</w:t></w:r></w:p>";
  w.window->_import_file(w.dir.write("a.docx", testing::docx_from_body(para("第1条（目的）") + two_runs)));
  PreviewPane* left = w.window->preview()->left;
  QString page = left->text->toPlainText();
  page.remove(QChar(0x2060));  // the word joiners that keep a marker on one line
  EXPECT_TRUE(page.contains("●サイズ①  ●サイズ②")) << page.toStdString();
  EXPECT_EQ(left->marker_message("size:1:1"),
            "文字サイズ統一：12pt → 10.5pt\n箇所：「乙に通知する。」\n理由：12.0pt → 10.5pt に統一\n状態：対象（クリックまたは Enter で切替）");
  // Hovering shows it.
  const auto [start, end] = left->tag_range("cand-size:1:1-left");
  // A negative start means that the page has no such tag, and the cursor position below would be
  // meaningless.
  ASSERT_GE(start, 0);
  QTextCursor c(left->text->document());
  // One character in, so that the rectangle lies within the marker and not on its edge.
  c.setPosition(start + 1);
  const QPoint at = left->text->cursorRect(c).center();
  QTest::mouseMove(left->text->viewport(), at);
  // The move is also sent by hand, so the hover handling has run by the time the tooltip is
  // checked, without waiting for the platform to report the pointer.
  QMouseEvent move(QEvent::MouseMove, at, left->text->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(left->text->viewport(), &move);
  ASSERT_TRUE(left->tooltip()->visible());
  EXPECT_EQ(left->tooltip()->current_message(), left->marker_message("size:1:1"));
}

TEST(MainWindow, tab_goes_from_the_page_through_the_lists_to_the_run_button) {
  Window w;
  ScriptedPrompter prompts;
  w.window->_import_file(w.dir.write("契約.docx", contract()));
  w.window->activateWindow();
  // A widget only has the focus while its window is active, so the focus checks below need this.
  QApplication::setActiveWindow(&*w.window);
  PreviewPane* left = w.window->preview()->left;
  left->text->setFocus();
  ASSERT_TRUE(left->text->hasFocus());
  // Within the page the arrow keys move between markers; Tab leaves it.
  QTest::keyClick(left->text, Qt::Key_Right);
  EXPECT_TRUE(left->text->hasFocus());
  EXPECT_TRUE(left->text->textCursor().hasSelection());
  std::vector<QWidget*> stops;
  // The bound ends the test if Tab never reaches the run button. Each key goes to whichever widget
  // has the focus at that moment, as it would from a keyboard.
  for (int i = 0; i < 40; ++i) {
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    QTest::keyClick(now, Qt::Key_Tab);
    stops.push_back(QApplication::focusWidget());
    if (stops.back() == w.window->run_button()) break;
  }
  const auto reached = [&](QWidget* target) { return std::find(stops.begin(), stops.end(), target) != stops.end(); };
  EXPECT_TRUE(reached(w.table()));
  EXPECT_TRUE(reached(w.window->track_changes_box()));
  EXPECT_TRUE(reached(w.window->run_button()));
  // The page is where the walk starts and is not recorded itself; finding it here would mean that
  // Tab stayed in it or came back too early.
  EXPECT_EQ(std::count(stops.begin(), stops.end(), left->text), 0);  // one stop, already left
  // From the first stops round to the findings as well.
  QTest::keyClick(w.window->run_button(), Qt::Key_Tab);
  bool findings = false;
  for (int i = 0; i < 30 && !findings; ++i) {
    findings = QApplication::focusWidget() == w.window->findings_section()->list();
    if (!findings) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_TRUE(findings);
}

TEST(MainWindow, the_last_five_files_are_kept_beside_the_import_button) {
  TempDir dir;
  config::SettingsManager store(file_utils::path_string(dir.path() / "settings.json"));
  std::vector<std::string> files;
  {
    // The first window lives in its own block, so it is closed and destroyed before the second one
    // is built on the same store.
    MainWindow window(store);
    EXPECT_FALSE(window.recent_button()->isEnabled());
    // One file more than is kept: after f0 to f5 the list reads f5, f4, f3, f2, f1. Importing f3
    // again makes it f3, f5, f4, f2, f1, without a second f3.
    for (int i = 0; i < 6; ++i) {
      files.push_back(dir.write("f" + std::to_string(i) + ".docx", contract()));
      window._import_file(files.back());
    }
    window._import_file(files[3]);  // again: moves to the top, once
    ASSERT_EQ(window.recent_files().size(), 5);
    EXPECT_EQ(window.recent_files()[0].toStdString(), files[3]);
    EXPECT_EQ(window.recent_files()[1].toStdString(), files[5]);
    EXPECT_FALSE(window.recent_files().contains(QString::fromStdString(files[0])));
    // Nothing was switched, so closing succeeds without a question.
    EXPECT_TRUE(window.close());
  }
  MainWindow again(store);
  ASSERT_EQ(again.recent_files().size(), 5);
  EXPECT_TRUE(again.recent_button()->isEnabled());
  const auto actions = again.recent_button()->menu()->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[1]->text().toStdString(), files[5]);
  // Entry 1 is f5. The import is complete when trigger returns, so the result can be checked
  // directly.
  actions[1]->trigger();
  ASSERT_NE(again.imported(), nullptr);
  EXPECT_EQ(again.imported()->file_name, "f5.docx");
}

TEST(MainWindow, closing_with_unsaved_choices_asks_first) {
  Window w;
  ScriptedPrompter prompts;
  w.window->_import_file(w.dir.write("契約.docx", contract()));
  // Switching one proposal is enough to make the choices count as unsaved.
  w.window->_on_proposal_toggle(w.list()->position_at(0));
  prompts.expect("yes_no", "no");
  EXPECT_FALSE(w.window->close());
  EXPECT_EQ(prompts.seen.back().text,
            "切り替えた候補の選択がまだ保存されていません。\nウィンドウを閉じると、この選択は失われます。続けますか？");
  EXPECT_TRUE(w.window->isVisible());
  // After a save nothing is lost: no question.
  prompts.expect("yes_no", "yes");
  prompts.expect("info");
  w.window->_on_run_clicked();
  // Running asks for confirmation and then reports the result, so the confirmation is the last
  // question but one.
  EXPECT_NE(prompts.seen[prompts.seen.size() - 2].text.find("保存方法：通常の保存"), std::string::npos);
  EXPECT_NE(prompts.seen[prompts.seen.size() - 2].text.find("保存先：" + file_utils::path_string(w.dir.path())),
            std::string::npos);
  // No answer is queued here; the save has cleared the unsaved state.
  EXPECT_TRUE(w.window->close());
}

TEST(MainWindow, input_while_loading_is_dropped_and_abort_keeps_the_earlier_document) {
  // Declared before the window so that it outlives it, as the load hook holds a reference. It is
  // atomic because the hook reads it during the load while the test sets it.
  std::atomic<bool> release{false};
  Window w;
  ScriptedPrompter prompts;  // a click that got through would ask to run and fail here
  w.window->_import_file(w.dir.write("a.docx", contract()));
  const std::size_t count = w.window->candidates().size();
  // Without a delay the progress bar and the abort button can appear while the load is held.
  w.window->progress_delay_ms = 0;
  w.window->load_hook = [&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  bool bar_shown = false;
  // Once the bar shows (its timer may come after this one on a busy machine): input, then 中止.
  std::function<void()> act = [&] {
    if (!w.window->abort_button()->isVisible()) {
      QTimer::singleShot(5, w.window->run_button(), act);
      return;
    }
    bar_shown = w.window->progress_bar()->isVisible();
    QTest::mouseClick(w.window->run_button(), Qt::LeftButton);
    QTest::keyClick(w.window->preview()->left->text, Qt::Key_Z, Qt::ControlModifier);
    // Abort comes last: it ends the loading, and the click and the key before it have to arrive
    // while input is still being dropped.
    QTest::mouseClick(w.window->abort_button(), Qt::LeftButton);
  };
  QTimer::singleShot(30, w.window->run_button(), act);
  // This returns while the hook is still waiting, since release is only set afterwards: aborting
  // does not wait for the load to finish.
  w.window->_import_file(w.dir.write("b.docx", testing::docx_from_body(para("別の文書"))));
  release = true;
  EXPECT_TRUE(bar_shown);
  EXPECT_FALSE(w.window->progress_bar()->isVisible());
  EXPECT_EQ(w.window->status_text(), "取り込みを中止しました。");
  EXPECT_EQ(w.window->imported()->file_name, "a.docx");
  EXPECT_EQ(w.window->candidates().size(), count);
  EXPECT_TRUE(prompts.seen.empty());

  // A load that runs to its end: the clicks made meanwhile do nothing to the new document.
  release = false;
  // The load is held until this timer has sent its input, so both the click and the key surely
  // fall within the loading time.
  QTimer::singleShot(30, w.window->run_button(), [&] {
    QTest::mouseClick(w.window->run_button(), Qt::LeftButton);
    QTest::keyClick(&*w.window, Qt::Key_O, Qt::ControlModifier);
    release = true;
  });
  w.window->_import_file(w.dir.write("c.docx", contract()));
  EXPECT_EQ(w.window->imported()->file_name, "c.docx");
  // The new document starts with an empty history, and nothing done during the load was added to
  // it.
  EXPECT_FALSE(w.window->workbench().can_undo());
  EXPECT_TRUE(prompts.seen.empty());
}

TEST(MainWindow, what_the_window_paints_while_taking_in_a_document_points_into_that_document) {
  Window w;
  ScriptedPrompter prompts;
  w.window->_import_file(w.dir.write("a.docx", contract()));
  // The first list needs several entries, so that rows left over from it could point past the end
  // of a shorter new one.
  ASSERT_GT(w.window->candidates().size(), 1u);
  // As a paint would between the steps of taking in: every row the list shows, and the tooltip
  // of every marker the left page has, must name a candidate of the window's current list.
  std::size_t looks = 0;
  // With an interval of 0 the timer fires whenever the event loop has handled its pending events,
  // so it gets in between the steps of the import.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    ++looks;
    const QAbstractItemModel* model = w.window->proposal_list()->table()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      // The values are thrown away; reading each cell is the point, since it makes the model look
      // up the candidate behind it.
      for (int c = 0; c < model->columnCount(); ++c) (void)model->data(model->index(r, c));
    }
    for (int r = 0; r < w.window->proposal_list()->visible_rows(); ++r) {
      // Inside the lambda a failed ASSERT leaves only this look, not the whole test.
      ASSERT_LT(w.window->proposal_list()->position_at(r), w.window->candidates().size());
    }
  });
  look.start(0);
  w.window->_import_file(w.dir.write("b.docx", testing::docx_from_body(para("別の文書") + para(""))));
  look.stop();
  // Proves that the timer fired at all; otherwise the checks inside it would have passed without
  // running.
  EXPECT_GT(looks, 0u);
  EXPECT_EQ(w.window->imported()->file_name, "b.docx");
  EXPECT_TRUE(prompts.seen.empty());
}

}  // namespace
}  // namespace pactline::ui
