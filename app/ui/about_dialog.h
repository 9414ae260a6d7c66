/*
 * Declares the modal about window, the two texts shown in its boxes and the function that runs it.
 */
#pragma once

#include "app/ui/info_dialog.h"

class QTextEdit;
class QLabel;

namespace pactline::ui {

inline constexpr const char* ABOUT_DESCRIPTION =
    "Word契約書の体裁・レイアウト整形を補助するローカル実行型ツールです。\n"
    "インターネット接続なしで動作し、契約内容は外部に送信されません。";
// Each \n stays a forced break in the box, and lines too long for its width wrap further, so both
// count towards its height.
inline constexpr const char* DISCLAIMER_TEXT =
    "本ソフトは、Word契約書の体裁・レイアウト整形を補助するツールです。\n"
    "契約内容、法的有効性、条項の妥当性、当事者関係、条番号・参照条文の\n"
    "正確性を保証するものではありません。\n"
    "整形後の文書は、必ず利用者ご自身で確認してください。";

class AboutDialog final : public InfoDialog {
 public:
  explicit AboutDialog(QWidget* master);
  void _open_log_folder();

 private:
  void _build();
  QLabel* _section_label(QWidget* parent, const QString& text);
  QTextEdit* _section_box(QWidget* parent, const QString& text, int height = 4);
};

void show_about(QWidget* master);

}  // namespace pactline::ui
