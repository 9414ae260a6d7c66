/*
 * Turns settings, candidates and counts into the Japanese wording shown to the user: status lines,
 * questions, summaries, reports and error messages. Nothing here keeps state, so each text depends
 * on its arguments and the tables it looks up. Longer texts are built from shorter ones: the save
 * question puts folder and mode before the plain run question, and the initial summary takes in
 * the format targets. Functions that return lines leave the joining to the caller, while those
 * that return a string have their line feeds already in it.
 */
#include "app/services/window_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "app/config/default_settings.h"
#include "app/config/style_options.h"
#include "app/core/protection_labels.h"
#include "app/utils/file_utils.h"

namespace pactline::services {

using core::CandidateSummary;
using core::CandidateType;
using core::ContentReport;
using core::FormattingCandidate;

namespace {

// A key without a label is shown as it is, so a new reason appears raw rather than vanishing from
// the text.
std::string reason_label(const std::string& key) {
  const auto label = core::protection_label(key);
  return label ? std::string(*label) : key;
}

// Each search starts again from the front, so a match formed by closing the gap is removed as
// well. Every pass shortens the string, which ends the loop.
std::string without_hogo(std::string s) {
  const std::string word = "保護";
  for (auto pos = s.find(word); pos != std::string::npos; pos = s.find(word)) s.erase(pos, word.size());
  return s;
}

bool lower_ends_with_docx(const std::string& path) {
  // Without this check the subtraction below would wrap around for a short path.
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 5);
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which the bytes of a Japanese path can be.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".docx";
}

}  // namespace

// Splits a blank-separated list in which a path with blanks of its own stands in braces: "{C:/a
// b.docx} c.docx" gives "C:/a b.docx" and "c.docx". A brace counts only at the start of an item;
// inside a word such as "a{b" it is an ordinary character. Groups don't nest: the first closing
// brace ends one.
std::vector<std::string> _parse_dnd_paths(std::string_view data) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    if (c == '{') {
      const auto close = data.find('}', i + 1);
      // An unclosed group ends the parse: the paths found so far are kept and the rest is dropped.
      if (close == std::string_view::npos) break;
      out.emplace_back(data.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == ' ') {
      ++i;
    } else {
      const auto blank = data.find(' ', i);
      if (blank == std::string_view::npos) {
        out.emplace_back(data.substr(i));
        break;
      }
      out.emplace_back(data.substr(i, blank - i));
      i = blank + 1;
    }
  }
  return out;
}

// Order, duplicates and spelling stay as given; only the comparison ignores case.
std::vector<std::string> docx_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    if (lower_ends_with_docx(p)) out.push_back(p);
  }
  return out;
}

std::string output_dir_label(const config::SettingsView& settings) {
  return settings.output_dir.empty() ? "(元ファイルと同じフォルダに保存)" : settings.output_dir;
}

std::string file_info_text(const std::string& file_name, std::uint64_t file_size, std::size_t paragraph_count) {
  return "ファイル名: " + file_name + "\nサイズ: " + file_utils::human_readable_size(file_size) +
         "\n段落数: " + std::to_string(paragraph_count);
}

// Null means that no document is loaded, which reads differently from an empty list, where no
// candidates were found.
std::string action_stats_text(const std::vector<FormattingCandidate>* candidates) {
  if (!candidates) return action_stats_text_of(nullptr);
  const CandidateSummary summary = summarize(*candidates);
  return action_stats_text_of(&summary);
}

std::string action_stats_text_of(const CandidateSummary* summary) {
  if (!summary) return "Wordファイルを取り込むと実行できます";
  const auto total = static_cast<std::size_t>(summary->total);
  const auto disabled = static_cast<std::size_t>(summary->disabled);
  if (total == 0) return "整形候補は検出されませんでした（別名コピー保存のみ実行されます）";
  if (disabled == 0) return "整形候補：" + std::to_string(total) + " 件";
  // The excluded ones are not subtracted from the first number: a total of 5 with 2 disabled reads
  // "5 件（除外 2 件）".
  return "整形候補：" + std::to_string(total) + " 件（除外 " + std::to_string(disabled) + " 件）";
}

std::vector<std::string> no_document_summary_lines(const config::SettingsView& settings) {
  std::vector<std::string> lines = {"ファイルを取り込むと、ここに整形候補のサマリーが表示されます。", ""};
  lines.push_back("プレビュー方式: " + settings.preview_mode_label());
  lines.push_back(std::string("自動オープン: ") + (settings.auto_open_output ? "はい" : "いいえ"));
  // No candidates are passed, so a font left to the document is shown without the name of a voted
  // face.
  for (std::string& line : format_target_lines(settings)) lines.push_back(std::move(line));
  lines.emplace_back("有効な整形ルール:");
  const auto labels = settings.enabled_rule_labels();
  for (const auto& label : labels) lines.push_back("  ・" + label);
  if (labels.empty()) lines.emplace_back("  (なし)");
  return lines;
}

std::vector<std::string> format_target_lines(const config::SettingsView& settings,
                                             const std::vector<FormattingCandidate>* candidates) {
  const config::Json& style = settings.style_options;
  // The faces the vote chose, as the font candidates carry them.
  std::string_view voted_latin;
  std::string_view voted_east_asia;
  if (candidates) {
    // The first non-empty face of each script wins, and the two may come from different
    // candidates. Whether a candidate is switched on plays no part.
    for (const FormattingCandidate& c : *candidates) {
      if (c.candidate_type != CandidateType::FONT_UNIFY) continue;
      if (voted_latin.empty()) voted_latin = c.target_font();
      if (voted_east_asia.empty()) voted_east_asia = c.target_east_asia_font();
      if (!voted_latin.empty() && !voted_east_asia.empty()) break;
    }
  }
  // A missing key and an empty string both mean that the document's majority decides; the voted
  // face is then named if there is one. A value that is not a string is shown as its JSON text.
  auto font = [&](const char* key, std::string_view voted) {
    const auto it = style.find(key);
    if (it == style.end() || (it->is_string() && it->get<std::string>().empty())) {
      return voted.empty() ? std::string("文書の多数派") : std::string(voted) + "（文書の多数派）";
    }
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  // Only a missing key takes the fallback. A value that is not a number is shown as it stands, so
  // the line reports the setting itself and not a default in its place.
  auto number = [&](const char* key, double fallback, const char* format) {
    const auto it = style.find(key);
    if (it != style.end() && !it->is_number()) return it->is_string() ? it->get<std::string>() : it->dump();
    char out[64];
    // With "%.1fpt" 10.5 gives "10.5pt", and with "%.2f" 1.5 gives "1.50".
    std::snprintf(out, sizeof out, format, it == style.end() ? fallback : it->get<double>());
    return std::string(out);
  };
  return {"書式の目標:", "  ・和文フォント: " + font("east_asia_font", voted_east_asia),
          "  ・欧文フォント: " + font("latin_font", voted_latin),
          "  ・文字サイズ: " + number("font_size", config::StyleOptions().font_size, "%.1fpt"),
          "  ・行間: " + number("line_spacing", config::StyleOptions().line_spacing, "%.2f")};
}

std::string wizard_confirmation_text(const config::SettingsView& draft) {
  const std::string out = draft.output_dir.empty() ? "(元ファイルと同じフォルダ)" : draft.output_dir;
  std::string rules;
  for (const auto& label : draft.enabled_rule_labels()) {
    // The first bullet is part of the sentence below, so the separator goes only between labels.
    if (!rules.empty()) rules += "\n  ・";
    rules += label;
  }
  if (rules.empty()) rules = "(なし)";
  return "以下の内容で初期設定を保存します。\n\n・保存先フォルダ: " + out + "\n・プレビュー方式: " +
         draft.preview_mode_label() + "\n・自動オープン: " + (draft.auto_open_output ? "はい" : "いいえ") +
         "\n・有効な整形ルール:\n  ・" + rules;
}

// The word is stripped from each label because unlock_question says itself that the candidate is
// protected. A candidate without reasons gets a general word, so the sentence around it stays
// complete.
std::string _protection_label(const FormattingCandidate& candidate) {
  std::string out;
  for (const std::string& key : candidate.protection_reasons()) {
    if (!out.empty()) out += "／";
    out += without_hogo(reason_label(key));
  }
  return out.empty() ? "レイアウト" : out;
}

std::string unlock_question(const FormattingCandidate& candidate) {
  return "この候補は、" + _protection_label(candidate) +
         "の可能性があるため、初期状態では保護されています。\n\n整形対象に戻しますか？\n（後からもう一度クリックすれば再度除外できます）";
}

std::string run_confirmation_text(const std::vector<FormattingCandidate>& candidates, const std::string& folder,
                                  bool tracked) {
  const std::string mode = tracked ? "変更履歴付きで保存（各変更を Word の変更履歴として記録）" : "通常の保存（変更を反映した文書）";
  return "保存先：" + folder + "\n保存方法：" + mode + "\n\n" + run_confirmation_text(candidates);
}

// The particle "と" follows `action` directly, so it has to be a verb in its plain form: "終了する"
// gives "終了すると、この選択は失われます".
std::string discard_question(std::string_view action) {
  return "切り替えた候補の選択がまだ保存されていません。\n" + std::string(action) +
         "と、この選択は失われます。続けますか？";
}

std::string bulk_unlock_question(std::size_t locked) {
  return "選択した候補には保護候補が " + std::to_string(locked) +
         " 件含まれています（署名欄・位置合わせなどのレイアウトが崩れる可能性があります）。\n保護候補も整形対象に含めますか？\n\n「いいえ」を選ぶと、保護候補を除いて対象にします。";
}

std::string bulk_switch_status(std::size_t changed, bool enabled) {
  if (changed == 0) return "切り替える候補はありませんでした。";
  return std::to_string(changed) + " 件を" + (enabled ? "整形対象にしました。" : "除外しました。");
}

// Empty when nothing had been switched. With 5 before and 3 kept the note on the remainder is
// added; with 5 and 5 it is left out.
std::string kept_choices_text(std::size_t changed_before, std::size_t kept) {
  if (changed_before == 0) return "";
  std::string out = "切り替えた選択 " + std::to_string(changed_before) + " 件のうち " + std::to_string(kept) + " 件を引き継ぎました";
  if (kept < changed_before) out += "（残りは該当する候補がなくなりました）";
  return out + "。";
}

std::string run_confirmation_text(const std::vector<FormattingCandidate>& candidates) {
  int enabled = 0;
  int disabled = 0;
  int protected_disabled = 0;
  int protected_unlocked_on = 0;
  // The protected counts overlap the first two. With one plain candidate on, one unlocked on, one
  // plain off and one locked off, the text shows 2 on, 2 off and 1 protected, and the warning
  // below names 1.
  for (const auto& c : candidates) {
    c.enabled ? ++enabled : ++disabled;
    if (c.is_locked() && !c.enabled) ++protected_disabled;
    if (c.is_unlocked() && c.enabled) ++protected_unlocked_on;
  }
  std::vector<std::string> lines = {
      "整形対象：" + std::to_string(enabled) + " 件",
      "除外：" + std::to_string(disabled) + " 件",
      "保護中の除外：" + std::to_string(protected_disabled) + " 件",
      "",
      "整形済みファイルを別名保存します。",
      "※元ファイルは上書きされません。",
      "※契約内容（条文・甲乙・定義語など）は変更されません。",
  };
  if (protected_unlocked_on > 0) {
    lines.insert(lines.end(), {"", "【注意】",
                               "保護候補のうち " + std::to_string(protected_unlocked_on) + " 件が整形対象に含まれています。",
                               "署名欄・位置合わせレイアウトが崩れないか、", "整形後の Word を必ず確認してください。"});
  }
  lines.insert(lines.end(), {"", "実行しますか？"});
  return join_lines(lines);
}

// The heading counts paragraphs and the lines below count candidates by reason, so they need not
// add up: two protected space candidates in one paragraph, both for alignment, give 1 in the
// heading and 2 under alignment.
std::vector<std::string> _build_protection_summary(const std::vector<FormattingCandidate>& candidates) {
  std::set<int> paragraphs;
  std::map<std::string, int> counts;
  for (const auto& c : candidates) {
    if (c.candidate_type != CandidateType::NORMALIZE_SPACE || !c.is_protected()) continue;
    paragraphs.insert(c.paragraph_index);
    for (const std::string& key : c.protection_reasons()) ++counts[key];
  }
  if (paragraphs.empty()) return {};
  std::vector<std::string> lines = {"空白保護：" + std::to_string(paragraphs.size()) + "件"};
  // These two are listed even at zero, the next two only when they occur.
  for (const char* key : {"alignment", "signature"}) {
    lines.push_back(reason_label(key) + "：" + std::to_string(counts[key]) + "件");
  }
  for (const char* key : {"tab", "hanging"}) {
    if (counts[key] > 0) lines.push_back(reason_label(key) + "：" + std::to_string(counts[key]) + "件");
  }
  return lines;
}

std::string completion_report(const std::vector<std::string>& summary_lines, int applied, int skipped_disabled,
                              const std::string& output_path, const std::vector<std::string>& protection_lines) {
  std::string text = "整形済みファイルを保存しました。\n\n【整形結果サマリー】\n" + join_lines(summary_lines);
  if (!protection_lines.empty()) text += "\n\n【レイアウト保護】\n" + join_lines(protection_lines);
  text += "\n\n適用合計: " + std::to_string(applied) + " 件 / 除外: " + std::to_string(skipped_disabled) +
          " 件\n保存先:\n" + output_path;
  return text;
}

// Lines follow the order of `skipped_ids`, and an id that matches no candidate gets none.
// Paragraph index 0 is shown as 1.
std::string skipped_candidates_text(const std::vector<std::string>& skipped_ids,
                                    const std::vector<FormattingCandidate>& candidates) {
  if (skipped_ids.empty()) return "";
  std::string text = "【変更履歴の中にあるため適用しなかった候補】";
  for (const auto& id : skipped_ids) {
    for (const auto& c : candidates) {
      if (c.id != id) continue;
      text += "\n" + std::string(c.label()) + "（" + std::to_string(c.paragraph_index + 1) + " 段落目）";
      break;
    }
  }
  return text;
}

std::string saved_status_text(const std::string& file_name, int applied, int skipped_disabled) {
  return "保存しました：" + file_name + "（適用 " + std::to_string(applied) + " 件 / 除外 " +
         std::to_string(skipped_disabled) + " 件）";
}

std::string auto_open_failed_text() {
  return "保存はできましたが、ファイルを自動で開けませんでした。\n保存先フォルダから手動で開いてください。";
}

// No line feed follows the last line, and an empty element becomes a blank row, which the callers
// use for spacing.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

std::vector<std::string> left_alone_lines(const ContentReport& report) {
  std::vector<std::string> lines = report.summary_lines();
  if (lines.empty()) return lines;
  lines.insert(lines.begin(), {"", "整形の対象外:"});
  // The blank row and the heading now hold positions 0 and 1, so the bullets start at 2. An empty
  // report has returned before this and gets no heading.
  for (std::size_t i = 2; i < lines.size(); ++i) lines[i] = "  ・" + lines[i];
  return lines;
}

std::string unexpected_error_text() {
  return "処理中に予期せぬエラーが発生しました。もう一度お試しください。詳しい内容はログに記録しました。";
}

std::string display_error_text() {
  return "プレビュー用データを作成できませんでした。ファイルが壊れていないか確認してください。"
         "詳しい内容はログに記録しました。";
}

std::string settings_not_saved_text() {
  return "設定を保存できませんでした。設定ファイルの保存先に書き込めるか確認してください。"
         "今回の設定はアプリを閉じるまで有効です。";
}

std::string engine_error_text(const std::string& what, const std::string& output_dir) {
  // Searching backwards from position 0 can match only there, which makes this a test of the
  // prefix.
  if (what.rfind("保存に失敗しました", 0) == 0) {
    // The cause the document layer named (空き容量, 読み取り専用, 権限, 名前の長さ …) goes into the box.
    std::string cause;
    const std::size_t open = what.find("（");
    const std::size_t close = open == std::string::npos ? std::string::npos : what.find("）", open);
    // The brackets are kept with the cause, so "保存に失敗しました（空き容量）" puts "（空き容量）" before the full
    // stop. Without a complete pair the cause stays empty and the sentence still reads whole.
    if (close != std::string::npos) cause = what.substr(open, close + std::string_view("）").size() - open);
    const std::string head = "整形済みファイルを保存できませんでした" + cause + "。";
    if (output_dir.empty()) return head + "元ファイルと同じフォルダに書き込めるか確認してください。";
    return head + "保存先フォルダ「" + output_dir + "」を作成できるか、書き込めるかを確認してください。";
  }
  // This has to come before the test for Latin letters, since the prefix itself contains "docx".
  if (what.rfind("docx を開けませんでした", 0) == 0) {
    return "元のWordファイルを開けませんでした。ファイルが移動・削除されていないか確認してください。";
  }
  // A message with Latin letters carries the system's wording: keep it for the log.
  const bool latin = std::any_of(what.begin(), what.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  });
  if (!latin && !what.empty()) return what;
  return "整形を実行できませんでした。詳しい内容はログに記録しました。";
}

}  // namespace pactline::services
