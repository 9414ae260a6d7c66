/*
 * Pins the exact Japanese wording that the window text helpers produce, mostly by comparing whole
 * strings, so changing a character, line break or full-width sign in those texts fails here. The
 * inputs are built in memory: candidate lists, settings passed through `read_settings`, and plain
 * counts or paths. Within a test the same list or settings object is often altered step by step,
 * so later expectations depend on the earlier changes and the blocks cannot be reordered freely.
 */
#include "app/services/window_texts.h"

#include <gtest/gtest.h>

#include "app/config/default_settings.h"

namespace pactline::services {
namespace {

using core::CandidateType;
using core::FontUnifyData;
using core::FormattingCandidate;
using core::SpaceData;

TEST(WindowTexts, drop_list_parsing) {
  struct Row {
    const char* data;
    std::vector<std::string> expected;
  };
  // A brace groups a path with blanks only where an item starts: "x{y z" splits at the blank and
  // keeps its brace. A group that is never closed is dropped while the items before it stay, "{}"
  // yields one empty path, and a run of blanks counts as one separator.
  const Row rows[] = {
      {"", {}},
      {"C:/a.docx C:/b.docx", {"C:/a.docx", "C:/b.docx"}},
      {"{C:/my docs/a.docx} C:/b.docx", {"C:/my docs/a.docx", "C:/b.docx"}},
      {"C:/my docs/a.docx", {"C:/my", "docs/a.docx"}},
      {"C:/a.docx {C:/b c", {"C:/a.docx"}},
      {"{}", {""}},
      {"a   b", {"a", "b"}},
      {"x{y z", {"x{y", "z"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data);
    EXPECT_EQ(_parse_dnd_paths(row.data), row.expected);
  }
}

TEST(WindowTexts, statistics_labels_and_summaries) {
  EXPECT_EQ(action_stats_text(nullptr), "Wordファイルを取り込むと実行できます");
  std::vector<FormattingCandidate> list;
  EXPECT_EQ(action_stats_text(&list), "整形候補は検出されませんでした（別名コピー保存のみ実行されます）");
  // The candidates are left as constructed, which counts as enabled: the next expectation shows no
  // excluded part.
  for (int i = 0; i < 12; ++i) list.emplace_back("x" + std::to_string(i), CandidateType::FONT_UNIFY, 0, i, "", "");
  EXPECT_EQ(action_stats_text(&list), "整形候補：12 件");
  // Switching three off leaves the total at 12, since it counts every candidate and not just the
  // enabled ones.
  for (int i = 0; i < 3; ++i) list[i].enabled = false;
  EXPECT_EQ(action_stats_text(&list), "整形候補：12 件（除外 3 件）");

  // Without space data there is no reason to name, so the label falls back to the general word for
  // layout.
  FormattingCandidate c("space:1", CandidateType::NORMALIZE_SPACE, 1, -1, "", "");
  EXPECT_EQ(_protection_label(c), "レイアウト");
  // "alignment" stands both as the single reason and in the list, yet the label names it once.
  c.data = core::SpaceData{"", true, "alignment", {"alignment", "signature"}};
  EXPECT_EQ(_protection_label(c), "位置合わせ／署名欄");

  config::Json settings = config::get_default_settings();
  // `value` refers to the stored element, so the assignment changes `settings` itself; with every
  // rule off the summary ends in "(なし)".
  for (auto& [key, value] : settings["enabled_rules"].items()) value = false;
  settings["preview_mode"] = "odd";
  EXPECT_EQ(no_document_summary_lines(config::read_settings(settings)),
            (std::vector<std::string>{"ファイルを取り込むと、ここに整形候補のサマリーが表示されます。", "",
                                      "プレビュー方式: —", "自動オープン: はい", "書式の目標:",
                                      "  ・和文フォント: 文書の多数派", "  ・欧文フォント: 文書の多数派",
                                      "  ・文字サイズ: 10.5pt", "  ・行間: 1.15", "有効な整形ルール:", "  (なし)"}));
  // A switch stored as 0 reads as off, as it does for the dialog's box and the save.
  settings["auto_open_output"] = 0;
  settings["enabled_rules"]["margin_fix"] = 1;
  const auto lines = no_document_summary_lines(config::read_settings(settings));
  EXPECT_EQ(lines[3], "自動オープン: いいえ");
  // Nine lines come before the rules: the hint, a blank, two settings, the target heading and four
  // targets. The rule heading is therefore at index 9.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.end()),
            (std::vector<std::string>{"有効な整形ルール:", "  ・余白調整"}));
  // The targets as set: a face by its name, the numbers as numbers, an odd value as written.
  settings["style_options"]["east_asia_font"] = "游明朝";
  settings["style_options"]["latin_font"] = "Century";
  // A number is shown with one decimal and its unit, so the integer 11 becomes "11.0pt"; the text
  // "1.5倍" gets nothing added.
  settings["style_options"]["font_size"] = 11;
  settings["style_options"]["line_spacing"] = "1.5倍";
  EXPECT_EQ(format_target_lines(config::read_settings(settings)),
            (std::vector<std::string>{"書式の目標:", "  ・和文フォント: 游明朝", "  ・欧文フォント: Century",
                                      "  ・文字サイズ: 11.0pt", "  ・行間: 1.5倍"}));
  // With a document's candidates, a face left to the majority is named as the vote chose it.
  settings["style_options"]["latin_font"] = "";
  std::vector<FormattingCandidate> found;
  found.emplace_back("font:0:0", CandidateType::FONT_UNIFY, 0, 0, "", "");
  // This candidate carries no Latin face, so the Latin line has to come from the second one, which
  // gives "Century", the first of its pair. The East Asian vote here loses to the face set above.
  found.back().data = core::FontUnifyData{"", "", "ＭＳ 明朝", "ＭＳ ゴシック"};
  found.emplace_back("font:1:0", CandidateType::FONT_UNIFY, 1, 0, "", "");
  found.back().data = core::FontUnifyData{"Century", "Arial"};
  const auto with_votes = format_target_lines(config::read_settings(settings), &found);
  EXPECT_EQ(with_votes[1], "  ・和文フォント: 游明朝");
  EXPECT_EQ(with_votes[2], "  ・欧文フォント: Century（文書の多数派）");
}

// Builds one switched-off, protected space candidate per reason list; the list's index serves as
// both id suffix and paragraph index.
std::vector<FormattingCandidate> protected_list(std::vector<std::vector<std::string>> reasons) {
  std::vector<FormattingCandidate> out;
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    FormattingCandidate c("space:" + std::to_string(i), CandidateType::NORMALIZE_SPACE, static_cast<int>(i), -1, "", "");
    c.enabled = false;
    c.data = core::SpaceData{"", true, std::nullopt, reasons[i]};
    out.push_back(c);
  }
  return out;
}

TEST(WindowTexts, confirmation_and_protection_summary) {
  // A candidate counts once under each of its reasons, so 2 + 1 + 1 reasons come from only three
  // candidates.
  auto list = protected_list({{"alignment"}, {"signature", "tab"}, {"alignment"}});
  EXPECT_EQ(_build_protection_summary(list),
            (std::vector<std::string>{"空白保護：3件", "位置合わせ保護：2件", "署名欄保護：1件", "タブ保護：1件"}));
  // The alignment and signature lines appear even at zero, while the tab line is left out when no
  // candidate has that reason.
  EXPECT_EQ(_build_protection_summary(protected_list({{"alignment"}})),
            (std::vector<std::string>{"空白保護：1件", "位置合わせ保護：1件", "署名欄保護：0件"}));
  EXPECT_TRUE(_build_protection_summary({}).empty());

  const std::string plain_text = run_confirmation_text(list);
  EXPECT_EQ(plain_text,
            "整形対象：0 件\n除外：3 件\n保護中の除外：3 件\n\n整形済みファイルを別名保存します。\n※元ファイルは上書きされません。\n"
            "※契約内容（条文・甲乙・定義語など）は変更されません。\n\n実行しますか？");
  // Unlocking and enabling a protected candidate is what brings up the warning paragraph; its
  // count of 1 leaves out `list[1]`, which is unlocked but off.
  list[0].unlock();
  list[0].enabled = true;
  list[1].unlock();  // unlocked but switched off again: only "除外"
  EXPECT_EQ(run_confirmation_text(list),
            "整形対象：1 件\n除外：2 件\n保護中の除外：1 件\n\n整形済みファイルを別名保存します。\n※元ファイルは上書きされません。\n"
            "※契約内容（条文・甲乙・定義語など）は変更されません。\n\n【注意】\n保護候補のうち 1 件が整形対象に含まれています。\n"
            "署名欄・位置合わせレイアウトが崩れないか、\n整形後の Word を必ず確認してください。\n\n実行しますか？");
}

TEST(WindowTexts, wizard_confirmation_lists_what_will_be_stored) {
  config::Json draft = config::get_default_settings();
  draft["output_dir"] = "D:/契約";
  EXPECT_EQ(wizard_confirmation_text(config::read_settings(draft)),
            "以下の内容で初期設定を保存します。\n\n・保存先フォルダ: D:/契約\n・プレビュー方式: Word風プレビュー（A4イメージ）\n"
            "・自動オープン: はい\n・有効な整形ルール:\n  ・フォント統一\n  ・フォントサイズ統一\n  ・行間統一\n  ・余白調整\n"
            "  ・条見出し整形\n  ・インデント整理\n  ・空白整理（連続空白）\n  ・不要改行整理\n  ・空段落整理\n  ・箇条書き整形\n"
            "  ・署名欄レイアウト");
  draft["preview_mode"] = "x";
  draft["auto_open_output"] = 0;
  // With no rules on, the wizard puts a bullet before "(なし)", unlike the summary shown without a
  // document.
  for (auto& [key, value] : draft["enabled_rules"].items()) value = false;
  EXPECT_EQ(wizard_confirmation_text(config::read_settings(draft)),
            "以下の内容で初期設定を保存します。\n\n・保存先フォルダ: D:/契約\n・プレビュー方式: —\n"
            "・自動オープン: いいえ\n・有効な整形ルール:\n  ・(なし)");
}

TEST(WindowTexts, completion_and_status_after_a_save) {
  EXPECT_EQ(completion_report({"フォント統一：2 件", "空白整理：1 件"}, 3, 1, "/out/a_整形済み.docx",
                              {"空白保護：1件", "位置合わせ保護：1件", "署名欄保護：0件"}),
            "整形済みファイルを保存しました。\n\n【整形結果サマリー】\nフォント統一：2 件\n空白整理：1 件\n\n"
            "【レイアウト保護】\n空白保護：1件\n位置合わせ保護：1件\n署名欄保護：0件\n\n"
            "適用合計: 3 件 / 除外: 1 件\n保存先:\n/out/a_整形済み.docx");
  // An empty protection list drops that section with its heading, but an empty summary still
  // leaves its blank lines in place.
  EXPECT_EQ(completion_report({}, 0, 0, "/out/b.docx", {}),
            "整形済みファイルを保存しました。\n\n【整形結果サマリー】\n\n\n適用合計: 0 件 / 除外: 0 件\n保存先:\n/out/b.docx");
  std::vector<FormattingCandidate> list;
  list.emplace_back("space:4", CandidateType::NORMALIZE_SPACE, 4, -1, "", "");
  list.emplace_back("font:0", CandidateType::FONT_UNIFY, 0, 0, "", "");
  // The order follows the ids passed in, not the candidate list, and an id with no candidate is
  // skipped. Paragraph indexes count from 0 and are shown from 1, so index 4 reads as 5.
  EXPECT_EQ(skipped_candidates_text({"font:0", "gone", "space:4"}, list),
            "【変更履歴の中にあるため適用しなかった候補】\nフォント統一（1 段落目）\n空白整理（5 段落目）");
  EXPECT_EQ(skipped_candidates_text({}, list), "");
  EXPECT_EQ(saved_status_text("a_整形済み.docx", 3, 1), "保存しました：a_整形済み.docx（適用 3 件 / 除外 1 件）");
  // Sizes are divided by 1024: 2048 bytes give 2.0 KB.
  EXPECT_EQ(file_info_text("契約書.docx", 2048, 5), "ファイル名: 契約書.docx\nサイズ: 2.0 KB\n段落数: 5");
  config::SettingsView view;
  EXPECT_EQ(output_dir_label(view), "(元ファイルと同じフォルダに保存)");
  view.output_dir = "D:/出力";
  EXPECT_EQ(output_dir_label(view), "D:/出力");
}

TEST(WindowTexts, failures_are_told_in_sentences_of_ours) {
  struct Row {
    const char* what;
    const char* dir;
    const char* expected;
  };
  // Raw system wording is not passed on; only a cause in full-width brackets after the known save
  // sentence is kept. The folder decides the advice: a given one is named, an empty one means the
  // source file's folder. A message already fit for the user passes unchanged, and an unknown one
  // becomes a general sentence pointing to the log.
  const Row rows[] = {
      {"保存に失敗しました: filesystem error: cannot create directories: Read-only file system", "/ro/out",
       "整形済みファイルを保存できませんでした。保存先フォルダ「/ro/out」を作成できるか、書き込めるかを確認してください。"},
      {"保存に失敗しました: EACCES", "",
       "整形済みファイルを保存できませんでした。元ファイルと同じフォルダに書き込めるか確認してください。"},
      {"保存に失敗しました: 文書を保存できませんでした（ディスクの空き容量が足りません）。", "",
       "整形済みファイルを保存できませんでした（ディスクの空き容量が足りません）。元ファイルと同じフォルダに書き込めるか確認してください。"},
      {"保存に失敗しました: 文書を保存できませんでした（読み取り専用の場所です）。", "/mnt/cd",
       "整形済みファイルを保存できませんでした（読み取り専用の場所です）。保存先フォルダ「/mnt/cd」を作成できるか、書き込めるかを確認してください。"},
      {"docx を開けませんでした: x", "", "元のWordファイルを開けませんでした。ファイルが移動・削除されていないか確認してください。"},
      {"整形対象がありません。", "", "整形対象がありません。"},
      {"std::bad_alloc", "", "整形を実行できませんでした。詳しい内容はログに記録しました。"},
  };
  for (const Row& row : rows) EXPECT_EQ(engine_error_text(row.what, row.dir), row.expected) << row.what;
}

}  // namespace
}  // namespace pactline::services
