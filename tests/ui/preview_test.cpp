/*
 * Exercises the two-page document preview as live widgets: it feeds small generated models to a
 * page or a panel, lets the Qt event loop run, then reads back text, formats, named ranges, scroll
 * positions and counters. Drawing is incremental, a first step inside the call and the rest from
 * the event loop, so a test that needs the finished page has to wait before it reads. Named ranges
 * such as "p0-right" or "cand-size:0:0-left" lead from a paragraph or marker to its place in the
 * document. For changes made in place, the expected result is a second page drawn from scratch on
 * the same input.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QWheelEvent>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <random>
#include <sstream>

#include "app/services/formatting/paragraph_correspondence.h"
#include "app/ui/comparison_preview_panel.h"
#include "app/ui/preview_fonts.h"
#include "app/ui/preview_markers.h"
#include "app/ui/text_tooltip.h"
#include "app/utils/logger.h"
#include "tests/support/run_specs.h"

namespace pactline::ui {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using core::ParagraphStyle;
using core::RunStyle;

// The number at the end of the text is what lets a test tell which paragraph it is looking at, and
// the prefix tells one model from another on the same page.
std::vector<ParagraphStyle> model(int n, const std::string& prefix = "段落") {
  std::vector<ParagraphStyle> out;
  for (int i = 0; i < n; ++i) {
    ParagraphStyle p;
    p.add_run(prefix + std::to_string(i), RunStyle(0, 0, std::nullopt, 10.5, std::nullopt));
    out.push_back(p);
  }
  return out;
}

// The text as read: without the word joiners that keep a marker on one line.
QString plain(const PreviewPane& pane) { return pane.text->toPlainText().remove(QChar(0x2060)); }

// The tag's range is half open in document positions, so selecting from start to end yields
// exactly the tagged text. Word joiners are dropped here as well, so labels can be compared as
// they read.
QString range_text(const PreviewPane& pane, const QString& tag) {
  const auto [start, end] = pane.tag_range(tag);
  QTextCursor c(pane.text->document());
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  return c.selectedText().remove(QChar(0x2060));
}

// `position` names a character, not a gap between two: at the start of a range this gives the look
// of the range's first character. Without the step of one, the cursor would report what stands
// before the range.
QTextCharFormat format_at(const PreviewPane& pane, int position) {
  QTextCursor c(pane.text->document());
  c.setPosition(position + 1);  // the format of the character before the cursor
  return c.charFormat();
}

// Listens in on the application's shared logger while in scope. The destructor takes off whatever
// sink is last, so captures must end in the reverse order of their start and nothing else may add
// a sink in between.
struct LogCapture {
  LogCapture() {
    sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    // Level and message only: a time stamp would make an exact comparison of the output
    // impossible.
    sink->set_pattern("[%l] %v");
    logging::get_logger().sinks().push_back(sink);
  }
  ~LogCapture() { logging::get_logger().sinks().pop_back(); }
  // The sink keeps a reference to this stream, so it has to be declared first: members are
  // destroyed in reverse order, and the sink must go before the stream does.
  std::ostringstream out;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink;
};

TEST(PreviewPane, starts_with_the_placeholder_and_an_empty_counter) {
  PreviewPane pane(nullptr, "変更前（元）", "left");
  EXPECT_EQ(plain(pane),
            "Wordファイル(.docx)をここにドロップ、\nまたは左上の「Wordファイルを取り込む」から選択してください。");
  // No document gives an empty counter, which differs from a document without paragraphs: that one
  // counts as "0 段落".
  EXPECT_EQ(pane.counter_text(), "");
  const auto f = format_at(pane, pane.tag_range("placeholder").first);
  EXPECT_TRUE(f.fontItalic());
  EXPECT_EQ(f.foreground().color(), QColor("#9aa0a6"));
  EXPECT_EQ(pane.text->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(pane.text->document()->lastBlock().blockFormat().topMargin(), 80);
}

// 61 is one more than a step. The first 60 are there when show_document returns, the last one
// needs a turn of the event loop, while the counter gives the full number from the start.
TEST(PreviewPane, draws_sixty_paragraphs_per_step) {
  PreviewPane pane(nullptr, "t", "right");
  pane.show_document(model(61));
  EXPECT_EQ(pane.drawn_paragraphs(), 60);
  EXPECT_TRUE(pane.render_pending());
  EXPECT_EQ(pane.counter_text(), "61 段落");
  QTest::qWait(20);
  EXPECT_EQ(pane.drawn_paragraphs(), 61);
  EXPECT_FALSE(pane.render_pending());
  EXPECT_TRUE(plain(pane).contains("段落60"));
}

// Both models are longer than one step, so the first still has steps to come when the second
// arrives. If they ran on, they would write old paragraphs into the new page or draw new ones
// twice.
TEST(PreviewPane, a_new_document_cancels_the_pending_steps) {
  PreviewPane pane(nullptr, "t", "right");
  pane.show_document(model(200, "旧"));
  pane.show_document(model(130, "新"));
  QTest::qWait(50);
  const QString text = plain(pane);
  EXPECT_FALSE(text.contains("旧"));
  // The line break in the pattern keeps "新1" from matching inside "新10" or "新100", so a count of
  // exactly one shows that the paragraph was neither lost nor drawn twice.
  for (int i = 0; i < 130; ++i) EXPECT_EQ(text.count(QString("新%1\n").arg(i)), 1) << i;
}

// Declared ahead because the tests for long documents need it before its definition further down.
void settle(const PreviewPane& pane);

// Walks a page of 1000 paragraphs that holds at most 100 at a time: jumps first, then scrolling
// over either edge of the stretch, then reading on to the end. The ranges are half open and count
// from 0, while the counter counts from 1, so 970 to 1000 is announced as 971〜1000.
TEST(PreviewPane, a_long_document_shows_in_stretches_that_reach_every_paragraph) {
  PreviewPane pane(nullptr, "t", "right");
  pane.set_sheet_size(100);
  pane.resize(400, 300);
  pane.show();
  pane.show_document(model(1000));
  EXPECT_EQ(pane.counter_text(), "1000 段落（1〜100 段落目を表示）");
  settle(pane);
  // A stretch of 100 paragraphs, each ending in a line break, plus the empty block after the last
  // break.
  EXPECT_EQ(pane.text->document()->blockCount(), 101);  // never more than a stretch
  // A jump far ahead opens a stretch there, drawn at once only as far as that paragraph.
  ASSERT_TRUE(pane.scroll_to_paragraph(990));
  // The stretch opens 20 paragraphs ahead of the target, leaving some room to scroll back: 990 -
  // 20 = 970, cut off at 1000 by the end of the document. The jump to 500 below has room on both
  // sides and gets the full 480 to 580.
  EXPECT_EQ(pane.sheet_range(), std::make_pair(970, 1000));
  EXPECT_EQ(pane.top_paragraph().first, 990);
  EXPECT_TRUE(pane.has_tag("p990-right"));
  EXPECT_FALSE(pane.has_tag("p10-right"));
  EXPECT_EQ(pane.counter_text(), "1000 段落（971〜1000 段落目を表示）");
  ASSERT_TRUE(pane.scroll_to_paragraph(500));
  EXPECT_EQ(pane.sheet_range(), std::make_pair(480, 580));
  EXPECT_EQ(pane.top_paragraph().first, 500);

  // Scrolling past the end of a stretch goes on with the next one, the same paragraph on top.
  settle(pane);
  pane.scrollbar->setValue(pane.scrollbar->maximum());
  // Read before the event loop runs, so that it is the paragraph the reader had on top at the
  // edge. The change of stretch must not move it.
  const int top = pane.top_paragraph().first;
  QTest::qWait(20);
  EXPECT_GT(pane.sheet_range().first, 480);
  EXPECT_EQ(pane.top_paragraph().first, top);
  // And past its start with the one before.
  settle(pane);
  const int first = pane.sheet_range().first;
  pane.scroll_to_paragraph(first, 0.0);
  pane.scrollbar->setValue(pane.scrollbar->minimum());
  QTest::qWait(20);
  EXPECT_LT(pane.sheet_range().first, first);
  EXPECT_EQ(pane.top_paragraph().first, first);
  // Reading on to the very end.
  for (int i = 0; i < 100 && !pane.at_document_end(); ++i) {
    settle(pane);
    pane.scrollbar->setValue(pane.scrollbar->maximum());
    QTest::qWait(5);
    settle(pane);
  }
  EXPECT_TRUE(pane.at_document_end());
  EXPECT_TRUE(pane.has_tag("p999-right"));
}

// At 60 a step, 400 paragraphs take seven steps, the last of 40. One step per page is done inside
// show_document, which leaves six each for the loop to spread over its turns.
TEST(PreviewPane, pages_take_turns_drawing_one_step_per_turn_of_the_event_loop) {
  PreviewPane a(nullptr, "t", "left");
  PreviewPane b(nullptr, "t", "right");
  a.show_document(model(400, "甲"));
  b.show_document(model(400, "乙"));
  EXPECT_EQ(a.drawn_paragraphs() + b.drawn_paragraphs(), 2 * RENDER_CHUNK);  // the first steps at once
  for (int turn = 0; turn < 200 && (a.render_pending() || b.render_pending()); ++turn) {
    // The sum over both pages is what shows sharing: if each page drew a step in the same turn, it
    // would grow by two chunks.
    const int before = a.drawn_paragraphs() + b.drawn_paragraphs();
    QCoreApplication::processEvents();
    SCOPED_TRACE(turn);
    // Never both pages' steps in one turn, and neither page left behind.
    EXPECT_LE(a.drawn_paragraphs() + b.drawn_paragraphs() - before, RENDER_CHUNK);
    EXPECT_LE(std::abs(a.drawn_paragraphs() - b.drawn_paragraphs()), 2 * RENDER_CHUNK);
  }
  EXPECT_EQ(a.drawn_paragraphs(), 400);
  EXPECT_EQ(b.drawn_paragraphs(), 400);
}

// Opening a stretch swaps in another QTextDocument instead of emptying the present one. What the
// old document had been given as settings must therefore be given to the new one too, and the old
// one must still go away in the end.
TEST(PreviewPane, a_new_stretch_is_drawn_on_a_fresh_document_and_the_old_one_freed_in_a_later_step) {
  PreviewPane pane(nullptr, "t", "right");
  pane.set_sheet_size(100);
  pane.resize(400, 300);
  pane.show();
  pane.show_document(model(1000));
  settle(pane);
  // A QPointer turns null when its object is deleted, so it can tell whether the old document is
  // still alive without keeping it so.
  const QPointer<QTextDocument> old = pane.text->document();
  const QFont font = old->defaultFont();
  pane.show_from(500);
  QTextDocument* doc = pane.text->document();
  ASSERT_NE(doc, old.data());
  EXPECT_FALSE(old.isNull());  // not in the turn that opened the stretch
  EXPECT_TRUE(pane.has_tag("p500-right"));
  EXPECT_EQ(pane.top_paragraph().first, 500);
  // Set up as the text area's own document is.
  EXPECT_EQ(doc->documentMargin(), PAGE_PADDING_X);
  EXPECT_FALSE(doc->isUndoRedoEnabled());
  EXPECT_EQ(doc->defaultFont(), font);
  // The layout measures fonts against the resolution of its paint device. With a device other than
  // the viewport, line breaks and heights could differ from those of the first document.
  EXPECT_EQ(doc->documentLayout()->paintDevice(), pane.text->viewport());
  // The scroll bar it kept while the page filled again shows as before: only when needed.
  EXPECT_EQ(pane.text->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  settle(pane);
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(pane.text->document(), doc);
  EXPECT_EQ(pane.text->document()->blockCount(), 101);
}

// The first style has no text and the second a single space. Only the one without text gets the
// grey italic label; a space is content and is shown as it is.
TEST(PreviewPane, empty_paragraphs_zoom_and_placeholders) {
  PreviewPane pane(nullptr, "t", "right", {}, 100);
  std::vector<ParagraphStyle> styles(2);
  styles[1].text = " ";
  pane.show_document(styles);
  EXPECT_EQ(range_text(pane, "p0-right"), "（空段落）");
  const auto f = format_at(pane, pane.tag_range("p0-right").first);
  EXPECT_EQ(f.foreground().color(), QColor("#b8b8b8"));
  EXPECT_TRUE(f.fontItalic());
  EXPECT_EQ(range_text(pane, "p1-right"), " ");

  // Setting the zoom the page already has must not touch the document, which the unchanged
  // revision shows. Other values are held to the range 50 to 200, so 250 becomes 200 and 10
  // becomes 50.
  const int revision = pane.text->document()->revision();
  pane.set_zoom(100);
  EXPECT_EQ(pane.text->document()->revision(), revision);
  pane.set_zoom(250);
  EXPECT_EQ(pane.zoom_percent(), 200);
  pane.set_zoom(10);
  EXPECT_EQ(pane.zoom_percent(), 50);

  // A document without paragraphs is still a document: the page is blank and the counter says 0. A
  // change of zoom then brings the placeholder back but leaves the counter; clear() is what
  // empties it.
  pane.show_document({});
  EXPECT_EQ(pane.counter_text(), "0 段落");
  EXPECT_EQ(plain(pane), "");
  pane.set_zoom(110);
  EXPECT_TRUE(plain(pane).startsWith("Wordファイル(.docx)"));
  EXPECT_EQ(pane.counter_text(), "0 段落");
  pane.clear();
  EXPECT_EQ(pane.counter_text(), "");
}

// Without a third argument the candidate belongs to paragraph 0, whatever number its id carries.
// Tests that need it elsewhere pass `pi` or set paragraph_index themselves.
FormattingCandidate cand(const std::string& id, CandidateType type, int pi = 0) {
  return FormattingCandidate(id, type, pi, -1, "", "");
}

// The input order is size, font, size. The page draws both size markers next to each other and
// numbers them, while the lone font marker goes without a number. The underline and the link
// target, which is the candidate's id, mark the text as clickable.
TEST(PreviewPane, markers_grouped_by_kind_with_state_colours) {
  std::vector<FormattingCandidate> list = {cand("size:0:0", CandidateType::FONT_SIZE_UNIFY),
                                           cand("font:0:1", CandidateType::FONT_UNIFY),
                                           cand("size:0:2", CandidateType::FONT_SIZE_UNIFY)};
  PreviewPane pane(nullptr, "t", "left", [](const std::string&) {});
  pane.show_document(model(1), core::index_candidates_by_paragraph(list));
  // Markers of one kind after one paragraph are numbered, so that each reads as its own.
  EXPECT_EQ(plain(pane), "段落0   ●サイズ①  ●サイズ②  ●フォント  \n");
  for (const char* id : {"size:0:0", "size:0:2", "font:0:1"}) {
    const auto f = format_at(pane, pane.tag_range(QString("cand-%1-left").arg(id)).first);
    EXPECT_EQ(f.foreground().color(), QColor("#5b8def")) << id;
    EXPECT_TRUE(f.fontUnderline()) << id;
    EXPECT_EQ(f.anchorHref(), id);
  }
  EXPECT_EQ(format_at(pane, 0).background().color(), QColor("#fff7d6"));
  // The tint covers the text only, not the markers.
  EXPECT_EQ(pane.tag_range("hl-0-left"), pane.tag_range("p0-left"));
  EXPECT_EQ(format_at(pane, pane.tag_range("cand-size:0:0-left").first).background().style(), Qt::NoBrush);
}

// Takes one page through three states. A protected candidate has a grey marker with a suffix and a
// grey paragraph tint; once unlocked and enabled it gets its kind's colour, an underline and the
// yellow tint; one that is merely excluded has a grey marker without suffix or underline.
TEST(PreviewPane, locked_unlocked_and_excluded_markers) {
  auto locked = cand("space:0", CandidateType::NORMALIZE_SPACE);
  locked.enabled = false;
  locked.data = core::SpaceData{"", true, "signature", {"signature"}};
  std::vector<FormattingCandidate> list = {locked};
  PreviewPane pane(nullptr, "t", "left", [](const std::string&) {});
  pane.show_document(model(1), core::index_candidates_by_paragraph(list));
  EXPECT_EQ(range_text(pane, "cand-space:0-left"), "●空白（保護中）");
  auto f = format_at(pane, pane.tag_range("cand-space:0-left").first);
  EXPECT_EQ(f.foreground().color(), QColor("#9aa0a6"));
  EXPECT_FALSE(f.fontUnderline());
  EXPECT_EQ(format_at(pane, 0).background().color(), QColor("#f1f1f3"));

  // Acts on the list's own copy, so `locked` keeps its state. Unlocking and enabling are separate
  // steps, and the test does both before it draws again.
  list[0].unlock();
  list[0].enabled = true;
  pane.show_document(model(1), core::index_candidates_by_paragraph(list));
  EXPECT_EQ(range_text(pane, "cand-space:0-left"), "●空白");
  f = format_at(pane, pane.tag_range("cand-space:0-left").first);
  EXPECT_EQ(f.foreground().color(), QColor("#e0a850"));
  EXPECT_TRUE(f.fontUnderline());
  EXPECT_EQ(format_at(pane, 0).background().color(), QColor("#fff7d6"));

  auto excluded = cand("indent:0", CandidateType::INDENT_FIX);
  excluded.enabled = false;
  std::vector<FormattingCandidate> mixed = {locked, excluded};
  // A protected candidate and an excluded one share the paragraph. The tint is yellow, not grey,
  // so grey is not what a paragraph gets as soon as something on it is protected.
  mixed[0] = cand("space:0", CandidateType::NORMALIZE_SPACE);
  mixed[0].enabled = false;
  mixed[0].data = core::SpaceData{"", true, std::nullopt, {}};
  pane.show_document(model(1), core::index_candidates_by_paragraph(mixed));
  EXPECT_EQ(range_text(pane, "cand-indent:0-left"), "●インデント");
  f = format_at(pane, pane.tag_range("cand-indent:0-left").first);
  EXPECT_EQ(f.foreground().color(), QColor("#9aa0a6"));
  EXPECT_FALSE(f.fontUnderline());
  EXPECT_EQ(format_at(pane, 0).background().color(), QColor("#fff7d6"));
}

// On the right page the tint comes from a paragraph's modification_types, not from the candidates:
// paragraph 3 has a candidate but no modification and stays untinted. A font change alone gives
// green; paragraph 2, with a font and a space change, takes the yellow of the space change.
TEST(PreviewPane, right_pane_tints_changed_paragraphs_only) {
  auto styles = model(4);
  styles[0].modification_types = {CandidateType::REMOVE_EXTRA_BREAK};
  styles[1].modification_types = {CandidateType::FONT_UNIFY};
  styles[2].modification_types = {CandidateType::FONT_UNIFY, CandidateType::NORMALIZE_SPACE};
  std::vector<FormattingCandidate> list = {cand("font:3:0", CandidateType::FONT_UNIFY, 3)};
  PreviewPane pane(nullptr, "t", "right");
  pane.show_document(styles, core::index_candidates_by_paragraph(list));
  auto tint = [&](int pi) { return format_at(pane, pane.tag_range(QString("p%1-right").arg(pi)).first).background(); };
  EXPECT_EQ(tint(0).color(), QColor("#fef3c7"));
  EXPECT_EQ(tint(1).color(), QColor("#e8f7ec"));
  EXPECT_EQ(tint(2).color(), QColor("#fef3c7"));
  EXPECT_EQ(tint(3).style(), Qt::NoBrush);
  EXPECT_FALSE(plain(pane).contains("●"));
}

// A heading bolded ahead of its first clause is drawn so: the clause stays in normal weight.
TEST(PreviewPane, a_heading_bold_ahead_of_its_clause_is_drawn_bold_only_there) {
  std::vector<ParagraphStyle> styles(2);
  testing::set_runs(styles[0], {{"第一条", std::nullopt, 10.5, true}, {"\u3000この法律は、", std::nullopt, 10.5, std::nullopt}});
  testing::set_runs(styles[1], {{"第2条", std::nullopt, 10.5, true}, {"（目的）", std::nullopt, 10.5, true}});
  PreviewPane pane(nullptr, "t", "right");
  pane.show_document(styles);
  const int first = pane.tag_range("p0-right").first;
  EXPECT_EQ(range_text(pane, "p0-right"), QString::fromUtf8("第一条\u3000この法律は、"));
  EXPECT_EQ(format_at(pane, first).font().bold(), true);
  EXPECT_EQ(format_at(pane, first + 2).font().bold(), true);
  // Positions 0 to 2 are the heading "第一条", 3 is the wide space that opens the clause and 8 lies
  // well inside it. The checks at 2 and 3 thus stand on either side of the change in weight.
  EXPECT_EQ(format_at(pane, first + 3).font().bold(), false);
  EXPECT_EQ(format_at(pane, first + 8).font().bold(), false);
  const auto [second, second_end] = pane.tag_range("p1-right");
  // The end of a range is exclusive, so the last character is at end - 1. Both runs of this
  // paragraph are bold, so the weight must hold from its first character to its last.
  EXPECT_EQ(format_at(pane, second_end - 1).font().bold(), true);
  EXPECT_EQ(format_at(pane, second).font().bold(), true);
}

TEST(PreviewPane, clicking_a_marker_calls_back_once_without_moving_the_caret) {
  std::vector<FormattingCandidate> list = {cand("article:0", CandidateType::ARTICLE_HEADER)};
  std::vector<std::string> clicked;
  PreviewPane pane(nullptr, "t", "left", [&](const std::string& id) { clicked.push_back(id); });
  pane.resize(700, 500);
  pane.show();
  pane.show_document(model(1), core::index_candidates_by_paragraph(list));
  // The click is aimed by geometry, so the page must be shown and laid out before cursorRect is
  // asked for a point.
  QApplication::processEvents();
  QTextCursor c(pane.text->document());
  // One character into the marker: the caret's rectangle there lies between the bullet and the
  // label, clear of the marker's outer edge.
  c.setPosition(pane.tag_range("cand-article:0-left").first + 1);
  const QPoint point = pane.text->cursorRect(c).center();
  const int caret = pane.text->textCursor().position();
  QTest::mouseClick(pane.text->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(clicked, std::vector<std::string>{"article:0"});
  EXPECT_EQ(pane.text->textCursor().position(), caret);
  EXPECT_FALSE(pane.text->textCursor().hasSelection());
  QTest::mouseMove(pane.text->viewport(), point);
  EXPECT_EQ(pane.text->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

// The reasons come from the list where it has entries, here two joined by "／" although the single
// reason names just one. With an empty list the single reason counts, with neither the text speaks
// of layout protection, and an unknown reason such as "xyz" appears as written.
TEST(PreviewMarkers, tooltip_texts) {
  auto c = cand("space:0", CandidateType::NORMALIZE_SPACE);
  c.data = core::SpaceData{"", true, "tab", {"tab", "alignment"}};
  EXPECT_EQ(_build_protection_tooltip(c),
            "この段落には連続空白がありますが、タブ保護／位置合わせ保護の可能性があるため、\n初期状態では整形対象から除外されています。"
            "\n\nクリックして「整形対象に戻す」を選ぶと、対象に含めることができます。");
  c.data = core::SpaceData{"", true, "signature", {}};
  EXPECT_NE(_build_protection_tooltip(c).find("、署名欄保護の可能性"), std::string::npos);
  c.data = core::SpaceData{"", true, std::nullopt, {}};
  EXPECT_NE(_build_protection_tooltip(c).find("、レイアウト保護の可能性"), std::string::npos);
  c.data = core::SpaceData{"", true, "xyz", {"xyz"}};
  EXPECT_NE(_build_protection_tooltip(c).find("、xyzの可能性"), std::string::npos);
}

// The window sits 14 to the right of and 18 below the pointer: (100, 200) gives (114, 218). Moving
// with the same message keeps the window and shifts it to (124, 218); another message changes the
// text shown.
TEST(TextTooltip, placed_below_right_of_the_pointer_and_replaced_for_another_message) {
  QWidget owner;
  TextTooltip tip(&owner);
  tip._show(QPoint(100, 200), "一");
  ASSERT_TRUE(tip.visible());
  EXPECT_EQ(tip.window()->pos(), QPoint(114, 218));
  QLabel* first = tip.window();
  tip._move(QPoint(110, 200), "一");
  EXPECT_EQ(tip.window(), first);
  EXPECT_EQ(tip.window()->pos(), QPoint(124, 218));
  tip._move(QPoint(110, 200), "二");
  EXPECT_EQ(tip.current_message(), "二");
  tip._hide();
  EXPECT_FALSE(tip.visible());
}

TEST(ComparisonPreviewPanel, legend_titles_zoom_and_update_before_show) {
  std::vector<std::string> toggled;
  ComparisonPreviewPanel panel(nullptr, [&](const std::string& id) { toggled.push_back(id); }, 20);
  // The panel was asked for a zoom of 20 and holds it to the same lower bound as a page does.
  EXPECT_EQ(panel.left->zoom_percent(), 50);
  EXPECT_EQ(panel.left->title_text(), "変更前（元）");
  EXPECT_EQ(panel.right->title_text(), "変更後（プレビュー）");
  // The legend line read from left to right, each entry in its colour.
  const auto* explanation = panel.findChild<QLabel*>("legendExplanation");
  ASSERT_NE(explanation, nullptr);
  QStringList legend;
  const QLayout* line = explanation->parentWidget()->layout();
  for (int i = 0; i < line->count(); ++i) {
    // Layout items without a widget, such as stretches, yield a null pointer; the cast passes it
    // on and the entry is skipped.
    if (const auto* label = qobject_cast<const QLabel*>(line->itemAt(i)->widget())) {
      legend << label->text() + " " + label->styleSheet();
    }
  }
  EXPECT_EQ(legend, QStringList({"左：元文書／右：整形後プレビュー（候補マーカーのクリックで対象/除外を切替） color: #555555;",
                                 "除外/保護 color: #9aa0a6;", "● 改行/空段落/空白 color: #e0a850;",
                                 "● 条見出し/インデント color: #5fb56f;", "● フォント/サイズ/行間 color: #5b8def;"}));
  // Before any document has been shown there is nothing for the left page, so only the right one
  // fills. After show_documents the panel still has the original even across clear(), which is why
  // the left counter returns further down.
  panel.update_states(model(2), {});
  EXPECT_EQ(panel.right->counter_text(), "2 段落");
  EXPECT_EQ(panel.left->counter_text(), "");
  panel.show_documents(model(3), model(3), {});
  panel.clear();
  panel.update_states(model(3), {});
  EXPECT_EQ(panel.left->counter_text(), "3 段落");
  panel.set_zoom(95);
  EXPECT_EQ(panel.right->zoom_percent(), 95);
  panel.set_zoom(300);
  EXPECT_EQ(panel.left->zoom_percent(), 200);
  panel._handle_toggle("x");
  EXPECT_EQ(toggled, std::vector<std::string>{"x"});
  // A panel may be made without a callback; a toggle on it must then do nothing rather than call
  // an empty function.
  ComparisonPreviewPanel silent(nullptr);
  silent._handle_toggle("y");
}

// The first step of 60 can be laid out in parts with a call to between_pages after each, so that
// the application stays responsive. That pays only if the callback lets the loop run: then 60 / 15
// = 4 calls plus the one between the pages make 5, otherwise the splitting stops after the first
// part and there are 2.
TEST(ComparisonPreviewPanel, lays_the_first_step_out_ahead_only_while_the_loop_runs_between) {
  for (const bool loop_runs : {true, false}) {
    SCOPED_TRACE(loop_runs);
    ComparisonPreviewPanel panel(nullptr);
    int calls = 0;
    panel.between_pages = [&] {
      ++calls;
      if (loop_runs) QCoreApplication::processEvents();
    };
    panel.show_documents(model(100), model(100, "後"), {});
    // Four parts of 15 and the call between the pages; without turns, one part and that call.
    EXPECT_EQ(calls, loop_runs ? 5 : 2);
    EXPECT_EQ(panel.left->drawn_paragraphs(), RENDER_CHUNK);
    EXPECT_EQ(panel.right->drawn_paragraphs(), RENDER_CHUNK);
  }
}

// A wheel notch is 120 units. Turning it away from the user is positive and scrolls up, hence the
// change of sign: 360 gives -3 lines.
TEST(ComparisonPreviewPanel, wheel_lines_rounds_down) {
  EXPECT_EQ(ComparisonPreviewPanel::wheel_lines(120), -1);
  EXPECT_EQ(ComparisonPreviewPanel::wheel_lines(-120), 1);
  EXPECT_EQ(ComparisonPreviewPanel::wheel_lines(360), -3);
  EXPECT_EQ(ComparisonPreviewPanel::wheel_lines(0), 0);
}

// Sends one vertical wheel event to the middle of the viewport. sendEvent returns after the event
// has been handled, so the scroll bars can be read straight away.
void wheel(QWidget* viewport, int delta) {
  const QPoint at(viewport->width() / 2, viewport->height() / 2);
  QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &event);
}

// Each even paragraph of 240 joined with the next: paragraph i shows as i / 2.
formatting::ParagraphCorrespondence pairs_joined() {
  std::vector<FormattingCandidate> joins;
  // The step of 2 makes 120 joins, so the page on the right must have 240 - 120 = 120 paragraphs.
  // The models shown together with this map have to keep to these two sizes.
  for (int i = 0; i < 240; i += 2) {
    joins.emplace_back("break:" + std::to_string(i), CandidateType::REMOVE_EXTRA_BREAK, i, -1, "", "");
  }
  return formatting::ParagraphCorrespondence(240, joins);
}

// The left model twice as long as the right one: paragraph i shows as i / 2.
struct CoupledPanel {
  // Size and show come before the documents so that the pages are laid out at their real height
  // and the scroll bars have a range to move in.
  CoupledPanel() {
    panel.resize(1000, 500);
    panel.show();
    panel.show_documents(model(240), model(120, "後"), {}, pairs_joined());
    settle();
  }
  // Until both pages are drawn to the end (idle steps are slow on a loaded machine).
  void settle() {
    // Gives up after about five seconds, so a page that does not finish shows up as a failed check
    // instead of a hang. The last processEvents handles what the final step left in the queue.
    for (int i = 0; i < 500 && (panel.left->render_pending() || panel.right->render_pending()); ++i) QTest::qWait(10);
    QApplication::processEvents();
  }
  ComparisonPreviewPanel panel{nullptr};
};

TEST(ComparisonPreviewPanel, wheel_notches_keep_both_pages_on_the_same_passage) {
  CoupledPanel c;
  QScrollBar* l = c.panel.left->scrollbar;
  QScrollBar* r = c.panel.right->scrollbar;
  ASSERT_GT(l->maximum(), 0);
  // One notch moves as far as the platform's text views: wheelScrollLines lines.
  wheel(c.panel.left->text->viewport(), -120);
  EXPECT_EQ(l->value(), QApplication::wheelScrollLines() * l->singleStep());
  // The lower bound keeps the check from passing trivially with both pages still at the top. One
  // paragraph of tolerance is left because i / 2 rounds and the pages need not break at the same
  // pixel.
  auto same_passage = [&](int at_least) {
    const int top = c.panel.left->top_paragraph().first;
    EXPECT_GT(top, at_least);
    EXPECT_NEAR(c.panel.right->top_paragraph().first, top / 2, 1);
  };
  for (int notch = 0; notch < 40; ++notch) wheel(c.panel.left->text->viewport(), -120);
  same_passage(20);
  for (int notch = 0; notch < 15; ++notch) wheel(c.panel.right->text->viewport(), -120);
  same_passage(60);
  // Half notches add up instead of being lost or rounded one way.
  const int before = r->value();
  // The notches before were whole ones, so no remainder is pending. The first 60 units are held
  // back without moving the page, and the second 60 complete a notch of 120 and scroll up.
  wheel(c.panel.right->text->viewport(), 60);
  EXPECT_EQ(r->value(), before);
  wheel(c.panel.right->text->viewport(), 60);
  EXPECT_LT(r->value(), before);
  // Dragging the scroll bar to the end takes the other page to its end.
  l->setValue(l->maximum());
  EXPECT_EQ(r->value(), r->maximum());
}

// update_states redraws both pages in full, which by itself would lose the scroll positions. The
// toggled marker is at paragraph 180, below the top paragraph 170, and the checks allow two pixels
// of drift.
TEST(ComparisonPreviewPanel, a_redraw_after_a_toggle_keeps_both_places) {
  std::vector<FormattingCandidate> list = {cand("article:180", CandidateType::ARTICLE_HEADER)};
  list[0].paragraph_index = 180;
  CoupledPanel c;
  c.panel.show_documents(model(240), model(120, "後"), core::index_candidates_by_paragraph(list), pairs_joined());
  c.settle();
  c.panel.left->scroll_to_paragraph(170, 0.0);
  const int left_value = c.panel.left->scrollbar->value();
  const int right_value = c.panel.right->scrollbar->value();
  ASSERT_GT(right_value, 0);
  list[0].enabled = false;
  c.panel.update_states(model(120, "後"), core::index_candidates_by_paragraph(list), pairs_joined());
  EXPECT_EQ(c.panel.left->top_paragraph().first, 170);
  EXPECT_NEAR(c.panel.left->scrollbar->value(), left_value, 2);
  EXPECT_NEAR(c.panel.right->scrollbar->value(), right_value, 2);
}

// What a drawing leaves in a page: text, block and character formats, named ranges, counter.
void expect_same_drawing(const PreviewPane& got, const PreviewPane& fresh) {
  ASSERT_EQ(got.text->toPlainText(), fresh.text->toPlainText());
  ASSERT_EQ(got.text->document()->blockCount(), fresh.text->document()->blockCount());
  // Joins neighbouring fragments of equal format before comparing. Editing in place may cut the
  // same text into other fragments than a fresh drawing, which makes no difference on screen.
  const auto runs = [](const QTextBlock& block) {
    std::vector<std::pair<QString, QTextCharFormat>> out;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!out.empty() && out.back().second == f.charFormat()) {
        out.back().first += f.text();
      } else {
        out.emplace_back(f.text(), f.charFormat());
      }
    }
    return out;
  };
  // Checking `a` alone is enough to end the loop, because the block counts were found equal above.
  for (QTextBlock a = got.text->document()->begin(), b = fresh.text->document()->begin(); a.isValid();
       a = a.next(), b = b.next()) {
    EXPECT_TRUE(a.blockFormat() == b.blockFormat()) << "block " << a.blockNumber() << ": " << a.text().toStdString();
    EXPECT_TRUE(a.charFormat() == b.charFormat()) << "block " << a.blockNumber();
    EXPECT_TRUE(runs(a) == runs(b)) << "block " << a.blockNumber() << ": " << a.text().toStdString();
  }
  // Ranges are stored by position, so this also catches tags behind a change that were not moved
  // along with the text.
  EXPECT_TRUE(got.tags() == fresh.tags());
  EXPECT_EQ(got.counter_text(), fresh.counter_text());
}

void settle(const PreviewPane& pane) {
  // At most about ten seconds; after that the caller's own checks report the unfinished page.
  for (int i = 0; i < 2000 && pane.render_pending(); ++i) QTest::qWait(5);
}

// Paragraphs of several looks, some changed, so that each replacement shows.
std::vector<ParagraphStyle> varied(int n, int seed) {
  std::vector<ParagraphStyle> out = model(n, "段落" + std::to_string(seed) + "-");
  for (int i = 0; i < n; ++i) {
    auto& p = out[static_cast<std::size_t>(i)];
    if ((i + seed) % 5 == 0) p.modification_types.insert(CandidateType::NORMALIZE_SPACE);
    if ((i + seed) % 7 == 0) p.modification_types.insert(CandidateType::FONT_UNIFY);
    if ((i + seed) % 4 == 1) p.left_indent_emu = 228600 * ((i + seed) % 3);
    if ((i + seed) % 9 == 3) p.text = {};
  }
  return out;
}

// Tables' lines before paragraph 0, in the middle and (on a short page) after the last one.
BlocksBefore lines_of(int n) {
  BlocksBefore lines = {{0, {"［表 1行×1列］"}}, {n / 2, {"［表 2行×2列］", "［表 3行×1列］"}}};
  if (n < 100) lines[n] = {"［表 末尾］"};
  return lines;
}

// The lines after `removed` paragraphs at `first` gave way to `inserted`: those of the
// replaced paragraphs stand before the first new one (or what follows).
BlocksBefore moved_lines(const BlocksBefore& lines, int first, int removed, int inserted) {
  BlocksBefore out;
  for (const auto& [key, list] : lines) {
    // Take keys 0, 20 and 40 with three paragraphs at 19 replaced by one. 0 lies before the change
    // and stays, 20 belonged to a replaced paragraph and becomes 19, and 40 follows and becomes 40
    // - 3 + 1 = 38.
    const int to = key < first ? key : key >= first + removed ? key - removed + inserted : first;
    // Two keys can end up on the same paragraph, for instance when nothing is inserted. Appending
    // in key order keeps both sets of lines in the order in which they stood.
    auto& target = out[to];
    target.insert(target.end(), list.begin(), list.end());
  }
  return out;
}

// After each random change the page must match a page drawn anew from the changed model. Copied
// and shared models are both run, as with a shared one the page already sees the new paragraphs
// before it is told of them.
TEST(PreviewPane, replacing_paragraphs_draws_what_a_fresh_drawing_draws) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(7);
  // A short page, and a long one that holds a stretch from paragraph 150 on: the changes
  // come before it, inside it, after it and across its start.
  constexpr int SHEET = 120;
  // The page holds a copy of the model, or shares it with an owner that changes it in place
  // before telling the page.
  for (const auto& [n, shared] : {std::pair{40, false}, std::pair{400, false}, std::pair{40, true}, std::pair{400, true}}) {
    SCOPED_TRACE(std::to_string(n) + (shared ? " shared" : " copied"));
    const auto owned = std::make_shared<std::vector<ParagraphStyle>>(varied(n, 0));
    std::vector<ParagraphStyle>& current = *owned;
    PreviewPane pane(nullptr, "t", "right");
    if (n > 100) pane.set_sheet_size(SHEET);
    pane.resize(500, 400);
    pane.show();
    BlocksBefore lines = lines_of(n);
    pane.show_document(shared ? core::SharedModel(owned) : core::SharedModel(current), {}, lines);
    if (n > 100) pane.show_from(150);
    settle(pane);
    const int rounds = n > 100 ? 8 : 30;
    for (int round = 1; round <= rounds; ++round) {
      const int size = static_cast<int>(current.size());
      // Now and then at either end, else near the middle (on a long page: by the cut).
      int first = round % 5 == 0 ? 0 : round % 5 == 1 ? size - 1 : std::uniform_int_distribution<int>(1, size - 3)(random);
      if (n > 100) {
        const int stretch = pane.sheet_range().first;
        // For a stretch from 150 these are 10 (before it), 180 (inside), 310 (after its 120
        // paragraphs) and 149, where removing two or more crosses its start. Eight rounds visit
        // each position twice.
        const int at[] = {10, stretch + 30, stretch + SHEET + 40, stretch - 1};
        first = at[round % 4];
      }
      // The limit matters near the end: at size - 1 only one paragraph is left to remove. If none
      // is removed, the next line inserts at least one, so that no round passes without a change.
      const int removed = std::min(std::uniform_int_distribution<int>(0, 3)(random), size - first);
      const int inserted = std::uniform_int_distribution<int>(removed == 0 ? 1 : 0, 3)(random);
      const auto fresh_part = varied(inserted, round);
      current.erase(current.begin() + first, current.begin() + first + removed);
      current.insert(current.begin() + first, fresh_part.begin(), fresh_part.end());
      // A mark on the page's first block tells a drawing in place from a drawing anew.
      pane.text->document()->begin().setUserState(round);
      // True if the change is not at the very start and no table lines stand before a replaced
      // paragraph or the one that follows. It has to be worked out before `lines` is moved to the
      // new numbering, as both bounds are counted in the old one.
      const bool in_place = first > 0 && lines.lower_bound(first) == lines.upper_bound(first + removed);
      lines = moved_lines(lines, first, removed, inserted);
      pane.replace_paragraphs(current, first, removed, inserted, lines);
      if (in_place && n < 100) {
        EXPECT_EQ(pane.text->document()->begin().userState(), round);
      }
      // A shared model stays shared: the page made no copy of it.
      if (shared) EXPECT_TRUE(pane.shown_model().is(current));
      settle(pane);
      PreviewPane fresh(nullptr, "t", "right");
      // A change inside the stretch alters its length, so the fresh page takes both length and
      // start from the page under test. Otherwise the two would show different parts of the model.
      if (n > 100) fresh.set_sheet_size(pane.sheet_range().second - pane.sheet_range().first);
      fresh.resize(500, 400);
      fresh.show_document(current, {}, lines);
      if (n > 100) fresh.show_from(pane.sheet_range().first);
      settle(fresh);
      EXPECT_EQ(fresh.sheet_range(), pane.sheet_range());
      SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(removed) + " -> " +
                   std::to_string(inserted) + " at " + std::to_string(first));
      expect_same_drawing(pane, fresh);
      // Later rounds build on this page, so after a first mismatch they would only repeat it.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Switching a candidate in `list` and asking for its paragraph is enough: no new index is handed
// over, so the page sees the change through the one it has. The index refers to the list's
// entries, which is why the list is complete before it is indexed and must not grow afterwards.
TEST(PreviewPane, a_switched_marker_is_drawn_again_alone) {
  std::vector<FormattingCandidate> list;
  for (int i = 0; i < 30; i += 3) {
    list.push_back(cand("space:" + std::to_string(i), CandidateType::NORMALIZE_SPACE));
    list.back().paragraph_index = i;
    list.push_back(cand("article:" + std::to_string(i), CandidateType::ARTICLE_HEADER));
    list.back().paragraph_index = i;
  }
  core::SpaceData locked;
  locked.is_protected = true;
  list[4].data = locked;
  list[4].enabled = false;
  PreviewPane pane(nullptr, "t", "left", [](const std::string&) {});
  pane.resize(500, 400);
  pane.show();
  pane.show_document(varied(30, 0), core::index_candidates_by_paragraph(list), lines_of(30));
  settle(pane);
  // Each marked paragraph adds a space entry and then an article entry, so even positions are
  // spaces and odd ones articles. 4 and 5 are the two markers of paragraph 6, with 4 starting out
  // locked, and 19 is the last marker, on paragraph 27.
  for (const std::size_t k : {0u, 4u, 5u, 19u}) {
    if (list[k].is_locked()) list[k].unlock();
    list[k].enabled = !list[k].enabled;
    pane.redraw_paragraph(list[k].paragraph_index);
    PreviewPane fresh(nullptr, "t", "left", [](const std::string&) {});
    fresh.show_document(varied(30, 0), core::index_candidates_by_paragraph(list), lines_of(30));
    settle(fresh);
    SCOPED_TRACE(list[k].id);
    expect_same_drawing(pane, fresh);
  }
}

// Makes two switches through update_switched, which gets the left paragraph and the replaced part
// of the right page. The first changes the right page's length above the view, the second changes
// a left marker only.
TEST(ComparisonPreviewPanel, a_switch_keeps_both_places_and_draws_only_its_paragraphs) {
  std::vector<FormattingCandidate> list = {cand("break:30", CandidateType::REMOVE_EXTRA_BREAK),
                                           cand("article:170", CandidateType::ARTICLE_HEADER)};
  list[0].paragraph_index = 30;
  list[1].paragraph_index = 170;
  const formatting::ParagraphCorrespondence map = pairs_joined();
  CoupledPanel c;
  c.panel.show_documents(model(240), model(120, "後"), core::index_candidates_by_paragraph(list), map);
  c.settle();
  c.panel.left->scroll_to_paragraph(170, 0.25);
  const int left_value = c.panel.left->scrollbar->value();
  const int right_value = c.panel.right->scrollbar->value();
  const int right_top = c.panel.right->top_paragraph().first;
  ASSERT_GT(right_value, 0);
  // Above both views: the join takes paragraph 16 of the right page away.
  list[0].enabled = false;
  auto after = model(120, "後");
  after.erase(after.begin() + 16);
  // On the right, two paragraphs from 15 on give way to one, so 120 become 119. What was on top
  // there is now one index lower but must still be what the reader sees.
  c.panel.update_switched(30, after, 15, 2, 1, map, {});
  EXPECT_EQ(c.panel.left->top_paragraph().first, 170);
  EXPECT_NEAR(c.panel.left->scrollbar->value(), left_value, 2);
  EXPECT_EQ(c.panel.right->top_paragraph().first, right_top - 1);
  EXPECT_EQ(range_text(*c.panel.right, QString("p%1-right").arg(right_top - 1)),
            QString::fromStdString(std::string(after[static_cast<std::size_t>(right_top - 1)].text.view())));
  // In the view: the place stays to the pixel.
  list[1].enabled = false;
  const int right_now = c.panel.right->scrollbar->value();
  // Zero removed and zero inserted: the right page has nothing to redraw, and only paragraph 170
  // on the left is drawn again.
  c.panel.update_switched(170, after, 0, 0, 0, map, {});
  EXPECT_NEAR(c.panel.left->scrollbar->value(), left_value, 2);
  EXPECT_NEAR(c.panel.right->scrollbar->value(), right_now, 2);
  EXPECT_EQ(c.panel.left->counter_text(), "240 段落");
  EXPECT_EQ(c.panel.right->counter_text(), "119 段落");
}

TEST(PreviewPane, a_marker_stays_on_one_line_and_double_clicks_select_nothing) {
  std::vector<FormattingCandidate> list;
  for (const auto& [id, type] : {std::pair{"font:0:0", CandidateType::FONT_UNIFY},
                                 std::pair{"size:0:0", CandidateType::FONT_SIZE_UNIFY},
                                 std::pair{"space:0", CandidateType::NORMALIZE_SPACE},
                                 std::pair{"break:0", CandidateType::REMOVE_EXTRA_BREAK}}) {
    list.push_back(cand(id, type));
  }
  int clicks = 0;
  PreviewPane pane(nullptr, "t", "left", [&](const std::string&) { ++clicks; });
  pane.resize(330, 400);  // narrow: the markers must wrap between, not inside, their labels
  pane.show();
  pane.show_document(model(1, "甲は乙に対し、本契約に基づく"), core::index_candidates_by_paragraph(list));
  QApplication::processEvents();
  EXPECT_EQ(pane.text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  for (const auto& c : list) {
    SCOPED_TRACE(c.id);
    const auto [start, end] = pane.tag_range(QString("cand-%1-left").arg(QString::fromStdString(c.id)));
    QTextCursor a(pane.text->document());
    a.setPosition(start + 1);
    QTextCursor b(pane.text->document());
    b.setPosition(end);
    // Equal heights of the caret after the bullet and after the last character mean that no line
    // break fell inside the marker.
    EXPECT_EQ(pane.text->cursorRect(a).top(), pane.text->cursorRect(b).top());
  }
  QTextCursor c(pane.text->document());
  c.setPosition(pane.tag_range("cand-font:0:0-left").first + 1);
  const QPoint point = pane.text->cursorRect(c).center();
  // What the platform sends for a double click: press, release, double-click, release.
  QTest::mouseClick(pane.text->viewport(), Qt::LeftButton, {}, point);
  // mouseClick has already sent the first press and release, so only the second half of the
  // sequence is left. In a text view it would normally select a word, and handling its release as
  // a click would switch the marker back; one click and no selection rule out both.
  for (const QEvent::Type type : {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, point, pane.text->viewport()->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.text->viewport(), &event);
  }
  EXPECT_FALSE(pane.text->textCursor().hasSelection());
  EXPECT_EQ(clicks, 1);
}

// Right selects the first marker and Down the second, so Return reports "article:2". Left goes
// back to the first, whose start is then the start of the selection, and Space reports
// "article:0".
TEST(PreviewPane, markers_are_reached_with_the_arrow_keys_and_switched_with_enter) {
  std::vector<FormattingCandidate> list = {cand("article:0", CandidateType::ARTICLE_HEADER),
                                           cand("article:2", CandidateType::ARTICLE_HEADER)};
  list[1].paragraph_index = 2;
  std::vector<std::string> clicked;
  PreviewPane pane(nullptr, "t", "left", [&](const std::string& id) { clicked.push_back(id); });
  pane.show();
  pane.show_document(model(3), core::index_candidates_by_paragraph(list));
  pane.text->setFocus();
  QTest::keyClick(pane.text, Qt::Key_Right);
  QTest::keyClick(pane.text, Qt::Key_Down);
  QTest::keyClick(pane.text, Qt::Key_Return);
  QTest::keyClick(pane.text, Qt::Key_Left);
  EXPECT_EQ(pane.text->textCursor().selectionStart(), pane.tag_range("cand-article:0-left").first);
  QTest::keyClick(pane.text, Qt::Key_Space);
  EXPECT_EQ(clicked, (std::vector<std::string>{"article:2", "article:0"}));
}

// 150 paragraphs take three drawing steps, yet each distinct clamp gives one line: the count runs
// over the whole drawing and `first` names the first paragraph concerned. The log is therefore
// read only after the later steps have run.
TEST(PreviewPane, each_distinct_clamp_is_logged_once_per_drawing_with_a_count) {
  LogCapture log;
  auto styles = model(150);
  for (auto& p : styles) p.runs[0].size_pt = 20.0;
  styles[7].line_spacing = 9.0;
  PreviewPane pane(nullptr, "t", "right");
  // Laid out ahead, the paragraphs report nothing: the drawing does.
  pane.prepare(styles, 0, 150);
  EXPECT_EQ(log.out.str(), "");
  pane.show_document(styles);
  QTest::qWait(50);
  EXPECT_EQ(log.out.str(),
            "[info] preview clamp: size_pt=20.0 -> base=18 scaled=18 (paragraphs: 150, first=0)\n"
            "[info] preview clamp: line_spacing=9.0 -> 3.0 (paragraphs: 1, first=7)\n");
}

TEST(PreviewPane, draws_each_run_in_its_look_and_the_paragraph_as_aligned_and_spaced) {
  PreviewPane pane(nullptr, "t", "right");
  std::vector<ParagraphStyle> styles(3);
  testing::set_runs(styles[0], {{"第1条", "ＭＳ ゴシック", 14.0, true}, {"（目的）", std::nullopt, std::nullopt, std::nullopt},
                                {"本文", std::nullopt, 9.0, false}});
  styles[1].alignment = "center";
  testing::set_runs(styles[1], {{"業務委託契約書", std::nullopt, 16.0, true}});
  styles[2].alignment = "right";
  // The value is in EMU, 12700 to a point, and the flag below says that it is a height and not a
  // multiple of the line.
  styles[2].line_spacing = 18 * 12700.0;  // exactly 18pt
  styles[2].line_spacing_is_multiple = false;
  testing::set_runs(styles[2], {{"以上", std::nullopt, std::nullopt, std::nullopt}});
  pane.show_document(styles);
  const int first = pane.tag_range("p0-right").first;
  const auto bold = format_at(pane, first);
  EXPECT_TRUE(bold.font().bold());
  EXPECT_EQ(bold.font().pointSize(), 14);
  const auto plain_run = format_at(pane, first + 4);  // in 「（目的）」, which sets nothing: the defaults
  EXPECT_FALSE(plain_run.font().bold());
  EXPECT_EQ(plain_run.font().pointSize(), 11);
  // "第1条" takes positions 0 to 2, "（目的）" 3 to 6 and "本文" 7 and 8, so this is the last character of
  // the 9pt run.
  const auto small = format_at(pane, first + 8);
  EXPECT_EQ(small.font().pointSize(), 9);
  const QTextBlock title = pane.text->document()->findBlock(pane.tag_range("p1-right").first);
  EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(format_at(pane, pane.tag_range("p1-right").first).font().pointSize(), 16);
  const QTextBlock closing = pane.text->document()->findBlock(pane.tag_range("p2-right").first);
  EXPECT_EQ(closing.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(closing.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_EQ(closing.blockFormat().lineHeight(), 24);  // 18pt at 96 pixels per inch
  EXPECT_EQ(pane.text->toPlainText(), "第1条（目的）本文\n業務委託契約書\n以上\n");
}

// Key 1 puts its line between the two paragraphs, and key 2, one past the last, puts it at the
// end. The counter still says 2, as these lines are not paragraphs of the model.
TEST(PreviewPane, tables_show_as_one_line_blocks_where_they_stand) {
  PreviewPane pane(nullptr, "t", "right");
  pane.show_document(model(2), {}, {{1, {"［表 3行×2列：整形の対象外］"}}, {2, {"［表 1行×1列：整形の対象外］"}}});
  EXPECT_EQ(plain(pane), "段落0\n［表 3行×2列：整形の対象外］\n段落1\n［表 1行×1列：整形の対象外］\n");
  EXPECT_EQ(pane.counter_text(), "2 段落");
}

// Which faces exist depends on the machine, so the loop asks only that the result be installed or
// the given fallback. Exact names are checked further down, and only where the Noto faces are
// present.
TEST(PreviewPane, missing_japanese_fonts_map_to_one_installed_face) {
  const QStringList installed = QFontDatabase::families();
  const QString fallback = "Fallback UI";
  for (const char* name : {"ＭＳ 明朝", "ＭＳ ゴシック", "游明朝", "HGP創英角ゴシックUB", "Century"}) {
    SCOPED_TRACE(name);
    const QString family = _display_family(QString::fromUtf8(name), fallback);
    EXPECT_TRUE(installed.contains(family) || family == fallback);
    EXPECT_NE(family, QString::fromUtf8(name));
  }
  EXPECT_EQ(_display_family(fallback, fallback), fallback);
  // Without the preferred faces, the default is a Japanese face rather than a Latin UI font.
  EXPECT_TRUE(installed.contains(_resolve_default_family()));
  if (installed.contains("Noto Sans CJK JP") && !installed.contains("Yu Gothic UI") && !installed.contains("Meiryo")) {
    EXPECT_EQ(_resolve_default_family(), "Noto Sans CJK JP");
  }
  if (installed.contains("Noto Sans CJK JP") && installed.contains("Noto Serif CJK JP")) {
    // With both faces present the style is kept: the Gothic goes to the sans face, while the
    // Mincho and Century go to the serif one.
    EXPECT_EQ(_display_family(QString::fromUtf8("ＭＳ ゴシック"), fallback), "Noto Sans CJK JP");
    EXPECT_EQ(_display_family(QString::fromUtf8("ＭＳ 明朝"), fallback), "Noto Serif CJK JP");
    EXPECT_EQ(_display_family("Century", fallback), "Noto Serif CJK JP");
  }
}

}  // namespace
}  // namespace pactline::ui
