/*
 * Tells the user that formatting finished and carries out the one follow-up they choose. The saved
 * output is first compared with the source, and the result of that check goes into the message and
 * later into the change list. The chosen button then opens the file or its folder, or writes the
 * list; no choice leads back to the dialog.
 */
#include "app/ui/change_report_action.h"

#include <QString>

#include "app/services/window_texts.h"
#include "app/services/change_report.h"
#include "app/ui/prompter.h"
#include "app/ui/widgets_kit.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"

namespace pactline::ui {

void show_completion_report(QWidget* parent, const std::string& report_text, const std::string& source_path,
                            const formatting::TrackedResult& outcome,
                            const std::vector<core::FormattingCandidate>& candidates,
                            const formatting::CandidatePlans& plans,
                            const services::ParagraphPlaces& places) {
  const std::string& output_path = outcome.result.output_path;
  services::WordingCheck check;
  try {
    // A check that throws must not hide the report, since the output is already saved: it counts
    // as not the same, with a message asking the reader to look for themselves.
    check = services::check_wording(source_path, output_path);
  } catch (const std::exception& e) {
    logging::get_logger().error("文言の照合失敗: {}", e.what());
    check.same = false;
    check.message = "文言の照合ができませんでした。保存したファイルを開いて内容を確かめてください。";
  }
  std::string text = report_text + "\n\n" + check.message;
  std::vector<std::string> skipped_ids;
  for (const auto& s : outcome.skipped) skipped_ids.push_back(s.id);
  if (!skipped_ids.empty()) text += "\n\n" + services::skipped_candidates_text(skipped_ids, candidates);
  // The result is compared with positions in this label list: 0 file, 1 folder, 2 change list.
  // Reordering the labels means changing the tests below.
  const int action =
      prompter().info_with_actions(parent, "整形完了", qs(text), {OPEN_FILE_LABEL, OPEN_FOLDER_LABEL, SAVE_REPORT_LABEL});
  if (action == 0 || action == 1) {
    const std::string target =
        action == 0 ? output_path : file_utils::path_string(file_utils::u8path(output_path).parent_path());
    if (!prompter().open_path(qs(target))) {
      // The std::string operand gives both branches that type, so the + can join the literal that
      // follows.
      prompter().warning(parent, "情報", qs((action == 0 ? "ファイル" : std::string("フォルダ")) +
                                             "を自動で開けませんでした。\n次の場所を直接開いてください。\n\n" + target));
    }
    return;
  }
  if (action != 2) return;
  // Building the rows and writing them share one try, so a failure in either ends in the error
  // dialog.
  try {
    const std::string csv = services::change_report_csv(
        services::change_rows(candidates, plans, outcome.result.applied_ids, outcome.skipped, outcome.revision_ids, &places),
        check, source_path, output_path);
    const std::string written = services::save_change_report(services::default_report_path(output_path), csv);
    prompter().info(parent, "情報", qs("変更一覧を保存しました。\n" + written));
  } catch (const std::exception& e) {
    prompter().error(parent, "整形エラー", qs(e.what()));
  }
}

}  // namespace pactline::ui
