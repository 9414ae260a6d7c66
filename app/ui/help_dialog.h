/*
 * Keeps the help wording as constants beside the dialog that displays it. Callers need only
 * show_help(), which creates the window, runs it and returns after it closes.
 */
#pragma once

#include <array>
#include <utility>

#include "app/ui/info_dialog.h"

namespace pactline::ui {

// Each pair is a number and its text, drawn as one row in this order. The size must match the
// entries: a seventh without raising the 6 fails to compile, while a missing one leaves null
// pointers and an empty row.
inline constexpr std::array<std::pair<const char*, const char*>, 6> HELP_STEPS = {{
    {"1.", "Wordファイルを取り込む、または .docx をウィンドウへドロップします。"},
    {"2.", "左ペインの候補マーカーをクリックすると、整形対象／除外を切り替えられます。"},
    {"3.", "右ペインで整形後のプレビューを確認します。"},
    {"4.", "下部の「整形を実行してWordを保存」をクリックすると、整形済みWordを別ファイルで保存します。"},
    {"5.", "元ファイルは変更されません。"},
    {"6.", "契約内容は変更されません。"},
}};

// The details under the steps: markers, the list, the keys, the copies, what is left alone.
inline constexpr const char* HELP_DETAILS =
    "【マーカー】左ページの段落の後ろの「●フォント」「●サイズ」などが変更候補です。色付きは対象、灰色は除外、"
    "「（保護中）」は署名欄・位置合わせなどのため初期状態で除外された候補です。同じ種類が複数あるときは①②…と番号が付きます。"
    "マーカーにポインタを合わせると、変更内容（例：14pt → 10.5pt）、理由、状態が表示されます。\n\n"
    "【変更候補の一覧】ページの下の一覧に、すべての候補が段落・条・種類・変更内容・理由・状態とともに並びます。"
    "種類と状態で絞り込み、本文・変更内容・理由・条で検索し、列見出しで並べ替えられます。"
    "選択した候補や、絞り込んだ種類の候補をまとめて対象・除外にできます。ダブルクリックまたは Enter で両ページが該当段落へ移動します。\n\n"
    "【キー操作】Ctrl+O 取り込み、Ctrl+Enter 実行、Ctrl+Z 元に戻す、Ctrl+Y やり直す、F1 操作方法、Ctrl+, 設定。"
    "Tab で操作の対象を移し、左ページでは矢印キーでマーカーを選び、Enter または Space で切り替えます。"
    "Ctrl+Home／Ctrl+End で文書の先頭・末尾へ移動します。\n\n"
    "【変更履歴付きで保存】チェックすると、各変更を Word の変更履歴として記録した別ファイル（…_整形済み(変更履歴).docx）を保存します。"
    "Word で一つずつ承諾・元に戻すことができます。\n\n"
    "【変更一覧】保存後の報告で「変更一覧を保存」を押すと、適用した変更を一行ずつ記した CSV ファイルを保存します。\n\n"
    "【対象外のもの】表、テキストボックス、ヘッダー・フッター、脚注、既存の変更履歴、コメントは変更しません。"
    "文言（空白以外の文字）は変わりません。";

class HelpDialog final : public InfoDialog {
 public:
  explicit HelpDialog(QWidget* master);

 private:
  // Runs once, from the constructor, because a widget accepts only one top-level layout.
  void _build();
};

void show_help(QWidget* master);

}  // namespace pactline::ui
