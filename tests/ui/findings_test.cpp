// The 「確認事項」 section of the main window and its link to both pages.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "app/services/formatting/paragraph_correspondence.h"
#include "app/ui/comparison_preview_panel.h"
#include "app/ui/findings_section.h"
#include "app/ui/main_window.h"
#include "app/utils/file_utils.h"
#include "tests/analyzers/analyzer_fixtures.h"

namespace pactline::ui {
namespace {

using core::CandidateType;
using core::FormattingCandidate;
using testing::para;

TEST(FindingsSection, lists_the_findings_and_a_click_scrolls_both_pages_to_the_paragraph) {
  testing::TempDir dir;
  config::SettingsManager store(file_utils::path_string(dir.path() / "settings.json"));
  // Empty paragraphs early on are removed on the right page, so the target moves up there.
  std::string body = para("第1条（目的）") + para("") + para("") + para("") + para("") + para("");
  for (int i = 0; i < 150; ++i) body += para("本文の段落です。");
  body += para("第3条（期間）");
  for (int i = 0; i < 80; ++i) body += para("本文の段落です。");  // enough below to bring the target to the top
  const int target = 156;  // the heading after the gap
  MainWindow window(store);
  window.resize(1280, 800);
  window.show();
  window._import_file(dir.write("契約.docx", testing::docx_from_body(body)));

  FindingsSection* section = window.findings_section();
  EXPECT_EQ(section->heading_text(), "確認事項：1 件");
  ASSERT_EQ(section->list()->count(), 1);
  EXPECT_EQ(section->list()->item(0)->text(),
            "［段落 157］第2条が見つかりません（第1条の次が第3条になっています）。");

  QListWidget* list = section->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());

  const int right_target = formatting::ParagraphCorrespondence(237, window.candidates()).copy_of(target);
  ASSERT_LT(right_target, target);  // the right page really is shifted
  for (auto [pane, pi] : {std::pair{window.preview()->left, target}, std::pair{window.preview()->right, right_target}}) {
    SCOPED_TRACE(pane->side().toStdString());
    const auto [start, end] = pane->tag_range(QString("p%1-%2").arg(pi).arg(pane->side()));
    ASSERT_GE(start, 0);
    const QTextBlock top = pane->text->cursorForPosition(QPoint(4, 4)).block();
    EXPECT_EQ(top.position(), pane->text->document()->findBlock(start).position());
    EXPECT_EQ(pane->highlighted_paragraph(), pi);  // and the paragraph is marked
  }
  // Enter on the focused row jumps as well.
  window.preview()->left->scroll_to_paragraph(0, 0.0);
  window.preview()->left->highlight_paragraph(-1);
  list->setFocus();
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(window.preview()->left->top_paragraph().first, target);
  EXPECT_EQ(window.preview()->left->highlighted_paragraph(), target);
}

}  // namespace
}  // namespace pactline::ui
