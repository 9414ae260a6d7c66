/*
 * Holds the help steps as number and text pairs, and declares the modal window that lists them.
 */
#pragma once

#include <array>
#include <utility>

#include "app/ui/info_dialog.h"

namespace pactline::ui {

// Keep the 6 in step with the entries: too small does not compile, too large adds null pairs that
// show as blank rows.
inline constexpr std::array<std::pair<const char*, const char*>, 6> HELP_STEPS = {{
    {"1.", "Wordファイルを取り込む、または .docx をウィンドウへドロップします。"},
    {"2.", "左ペインの候補マーカーをクリックすると、整形対象／除外を切り替えられます。"},
    {"3.", "右ペインで整形後のプレビューを確認します。"},
    {"4.", "下部の「整形を実行してWordを保存」をクリックすると、整形済みWordを別ファイルで保存します。"},
    {"5.", "元ファイルは変更されません。"},
    {"6.", "契約内容は変更されません。"},
}};

class HelpDialog final : public InfoDialog {
 public:
  explicit HelpDialog(QWidget* master);

 private:
  void _build();
};

void show_help(QWidget* master);

}  // namespace pactline::ui
