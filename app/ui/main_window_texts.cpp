/*
 * Builds the Japanese texts the window shows from settings, an imported document, the candidates
 * and a formatting result, and settles a few questions that need no widget, such as which dropped
 * paths count and which zoom applies. Nothing is remembered between calls: results come from the
 * arguments and from label tables in config and core. Longer texts are gathered as lists of lines,
 * so that optional sections can be added, and join_lines turns them into one string.
 * paragraph_correspondence stands apart from the texts: it plays through the enabled removals and
 * joins without touching a document and reports where each original paragraph ends up.
 */
#include "app/ui/main_window_texts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/config/default_settings.h"
#include "app/core/protection_labels.h"
#include "app/utils/file_utils.h"

namespace pactline::ui {

namespace {

// A key without a label is returned unchanged, so an unknown reason still appears in the text.
std::string reason_label(const std::string& key) {
  const auto label = core::protection_label(key);
  return label ? std::string(*label) : key;
}

// The search starts again from the front after each erase, so an occurrence formed by the two
// sides closing up is removed as well.
std::string without_hogo(std::string s) {
  const std::string word = "保護";
  for (auto pos = s.find(word); pos != std::string::npos; pos = s.find(word)) s.erase(pos, word.size());
  return s;
}

// Only the last five bytes are compared. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which the bytes of a Japanese name can give as plain char.
bool lower_ends_with_docx(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 5);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".docx";
}

}  // namespace

// Example: "{C:/my docs/a.docx} b.docx" gives "C:/my docs/a.docx" and "b.docx". Braces do not nest
// and there is no escape character.
std::vector<std::string> _parse_dnd_paths(std::string_view data) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    if (c == '{') {
      const auto close = data.find('}', i + 1);
      // An opening brace without its partner ends the parse; the items read so far are kept.
      if (close == std::string_view::npos) break;
      out.emplace_back(data.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == ' ') {
      ++i;
    } else {
      // A brace counts only at the start of an item: "a{b c" gives "a{b" and "c".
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

std::vector<std::string> docx_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    if (lower_ends_with_docx(p)) out.push_back(p);
  }
  return out;
}

// Numbers and numeric strings are cut to their whole part before the check, so 110.9 counts as 110
// and "90" as 90, while 95 falls back to 100.
int preview_zoom_from(const Settings& settings) {
  const auto it = settings.find("preview_zoom");
  if (it == settings.end() || it->is_null()) return 100;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_boolean()) {
    value = it->get<bool>() ? 1 : 0;
  } else if (it->is_string()) {
    try {
      std::size_t used = 0;
      const std::string& s = it->get_ref<const std::string&>();
      value = s.empty() ? 0 : std::stod(s, &used);
      // std::stod stops at the first character it cannot read, so "90%" uses two of three
      // characters and is rejected here instead of passing as 90.
      if (used != s.size()) return 100;
    } catch (...) {
      return 100;
    }
  } else {
    return 100;
  }
  // std::stod also reads "nan" and "inf" without throwing; they end here.
  if (!std::isfinite(value)) return 100;
  const double whole = std::trunc(value);
  return (whole == 90 || whole == 100 || whole == 110) ? static_cast<int>(whole) : 100;
}

std::string output_dir_label(const Settings& settings) {
  const auto it = settings.find("output_dir");
  // The type test has to come first, because get_ref throws when the value is not a string.
  if (it != settings.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    return it->get<std::string>();
  }
  return "(元ファイルと同じフォルダに保存)";
}

std::string file_info_text(const services::ImportedDocument& imported) {
  return "ファイル名: " + imported.file_name + "\nサイズ: " + file_utils::human_readable_size(imported.file_size) +
         "\n段落数: " + std::to_string(imported.paragraph_count);
}

// A null pointer and an empty list mean different things: nothing imported, or a document without
// candidates, which can still be saved as a copy. With 12 candidates of which 3 are off the text
// is "整形候補：12 件（除外 3 件）", so the total includes the excluded ones.
std::string action_stats_text(const std::vector<core::FormattingCandidate>* candidates) {
  if (!candidates) return "Wordファイルを取り込むと実行できます";
  const std::size_t total = candidates->size();
  const auto disabled = static_cast<std::size_t>(
      std::count_if(candidates->begin(), candidates->end(), [](const auto& c) { return !c.enabled; }));
  // Must precede the next test: an empty list has no disabled candidates either and would
  // otherwise read "0 件".
  if (total == 0) return "整形候補は検出されませんでした（別名コピー保存のみ実行されます）";
  if (disabled == 0) return "整形候補：" + std::to_string(total) + " 件";
  return "整形候補：" + std::to_string(total) + " 件（除外 " + std::to_string(disabled) + " 件）";
}

std::vector<std::string> no_document_summary_lines(const Settings& settings) {
  std::vector<std::string> lines = {"ファイルを取り込むと、ここに整形候補のサマリーが表示されます。", ""};
  std::string mode = "word_like";
  // A value that is not a string is compared as its JSON text; when no key matches, the label
  // stays "—".
  if (auto it = settings.find("preview_mode"); it != settings.end()) mode = it->is_string() ? it->get<std::string>() : it->dump();
  std::string mode_label = "—";
  for (const auto& [key, label] : config::PREVIEW_MODES()) {
    if (key == mode) mode_label = label;
  }
  lines.push_back("プレビュー方式: " + mode_label);
  bool auto_open = true;
  // A missing key counts as on, but a present value that is not a boolean counts as off.
  if (auto it = settings.find("auto_open_output"); it != settings.end()) auto_open = it->is_boolean() && it->get<bool>();
  lines.push_back(std::string("自動オープン: ") + (auto_open ? "はい" : "いいえ"));
  lines.emplace_back("有効な整形ルール:");
  bool any = false;
  if (auto rules = settings.find("enabled_rules"); rules != settings.end() && rules->is_object()) {
    // Settings is an ordered JSON type, so the rules are listed in the order in which the settings
    // hold them, not in that of RULE_LABELS.
    for (const auto& [key, value] : rules->items()) {
      if (!(value.is_boolean() && value.get<bool>())) continue;
      for (const auto& [rule, label] : config::RULE_LABELS()) {
        if (rule == key) {
          lines.push_back("  ・" + label);
          // Set only when a label was printed. An enabled rule without a label adds no line and
          // does not keep "(なし)" from appearing.
          any = true;
        }
      }
    }
  }
  if (!any) lines.emplace_back("  (なし)");
  return lines;
}

std::string _protection_label(const core::FormattingCandidate& candidate) {
  std::string out;
  for (const std::string& key : candidate.protection_reasons()) {
    if (!out.empty()) out += "／";
    out += without_hogo(reason_label(key));
  }
  return out.empty() ? "レイアウト" : out;
}

std::string unlock_question(const core::FormattingCandidate& candidate) {
  return "この候補は、" + _protection_label(candidate) +
         "の可能性があるため、初期状態では保護されています。\n\n整形対象に戻しますか？\n（後からもう一度クリックすれば再度除外できます）";
}

// The counts overlap: with 7 candidates on, 2 of them unlocked, and 3 off, 1 of them locked, the
// lines read 7, 3 and 1, and the warning speaks of 2.
std::string run_confirmation_text(const std::vector<core::FormattingCandidate>& candidates) {
  int enabled = 0;
  int disabled = 0;
  int protected_disabled = 0;
  int protected_unlocked_on = 0;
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

// Paragraphs are counted once, reasons once per candidate: two protected space candidates in
// paragraph 4, both with "alignment", give 1 for the headline and 2 for that reason. The lines
// after the headline therefore need not add up to it.
std::vector<std::string> _build_protection_summary(const std::vector<core::FormattingCandidate>& candidates) {
  std::set<int> paragraphs;
  std::map<std::string, int> counts;
  for (const auto& c : candidates) {
    if (c.candidate_type != core::CandidateType::NORMALIZE_SPACE || !c.is_protected()) continue;
    paragraphs.insert(c.paragraph_index);
    for (const std::string& key : c.protection_reasons()) ++counts[key];
  }
  if (paragraphs.empty()) return {};
  std::vector<std::string> lines = {"空白保護：" + std::to_string(paragraphs.size()) + "件"};
  // These two are listed even at zero; counts[key] creates a missing entry as 0.
  for (const char* key : {"alignment", "signature"}) {
    lines.push_back(reason_label(key) + "：" + std::to_string(counts[key]) + "件");
  }
  // These two appear only when they occur. Other reason keys are counted above but get no line
  // here.
  for (const char* key : {"tab", "hanging"}) {
    if (counts[key] > 0) lines.push_back(reason_label(key) + "：" + std::to_string(counts[key]) + "件");
  }
  return lines;
}

std::string completion_report(const formatting::FormattingResult& result,
                              const std::vector<std::string>& protection_lines) {
  std::string text = "整形済みファイルを保存しました。\n\n【整形結果サマリー】\n" + join_lines(result.summary_lines());
  if (!protection_lines.empty()) text += "\n\n【レイアウト保護】\n" + join_lines(protection_lines);
  text += "\n\n適用合計: " + std::to_string(result.applied) + " 件 / 除外: " + std::to_string(result.skipped_disabled) +
          " 件\n保存先:\n" + result.output_path;
  return text;
}

// No line break follows the last line, and an empty string in the list becomes a blank line, which
// is how callers space out their sections.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// Works on flags instead of erasing entries, so original indices stay valid throughout. Example
// with 5 paragraphs, 1 removed and 3 joined with its successor: 0, 2 and 3 stay live,
// left_to_right is {0, 1, 1, 2, 2} and kept_before is {0, 1, 1, 2, 3, 3}.
ParagraphCorrespondence paragraph_correspondence(std::size_t count,
                                                 const std::vector<core::FormattingCandidate>& candidates) {
  // The same order as the formatter: removals from the highest paragraph down.
  std::vector<const core::FormattingCandidate*> destructive;
  for (const auto& c : candidates) {
    if (c.enabled && c.paragraph_index >= 0 && core::is_destructive(c.candidate_type)) destructive.push_back(&c);
  }
  // The sort is stable, so candidates on the same paragraph keep their list order, which decides
  // what the second of them meets.
  std::stable_sort(destructive.begin(), destructive.end(),
                   [](const auto* a, const auto* b) { return a->paragraph_index > b->paragraph_index; });
  std::vector<bool> live(count, true);
  std::vector<int> absorbed_into(count, -1);  // joined into that paragraph
  auto live_from = [&](std::size_t i) {
    while (i < count && !live[i]) ++i;
    return i;
  };
  for (const auto* c : destructive) {
    // If the paragraph is already gone, the candidate takes the next live one: when paragraph 3
    // was removed, a second candidate for 3 lands on 4.
    const std::size_t at = live_from(static_cast<std::size_t>(c->paragraph_index));
    if (at >= count) continue;
    if (c->candidate_type == core::CandidateType::REMOVE_EMPTY_PARAGRAPH) {
      live[at] = false;
    } else {
      const std::size_t next = live_from(at + 1);
      // A join with no live paragraph after it has no effect.
      if (next >= count) continue;
      live[next] = false;
      absorbed_into[next] = static_cast<int>(at);
    }
  }
  ParagraphCorrespondence out;
  out.kept_before.assign(count + 1, 0);
  std::vector<int> rank(count, -1);
  int kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Written before paragraph i itself is counted, so it covers the originals 0 to i-1; the extra
    // slot at the end gets the total.
    out.kept_before[i] = kept;
    if (live[i]) rank[i] = kept++;
  }
  out.kept_before[count] = kept;
  out.left_to_right.assign(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    // A joined paragraph may sit in one that was itself joined or removed later, so the chain is
    // followed. It ends because each link points to a lower index.
    std::size_t j = i;
    while (!live[j] && absorbed_into[j] >= 0) j = static_cast<std::size_t>(absorbed_into[j]);
    // A removed empty paragraph is shown by whatever now stands in its place.
    const int r = live[j] ? rank[j] : std::min(out.kept_before[j], kept - 1);
    // For a removed paragraph kept_before is the rank of the next live one. After the last live
    // paragraph the limit kept - 1 picks that last one, and when nothing is left the result is -1.
    out.left_to_right[i] = r;
  }
  return out;
}

std::vector<std::string> left_alone_lines(const core::ContentReport& report) {
  std::vector<std::string> lines = report.summary_lines();
  if (lines.empty()) return lines;
  lines.insert(lines.begin(), {"", "整形の対象外:"});
  // Starts at 2 to leave the blank line and the heading just inserted without a bullet.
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

// The cause is recognised by how the message begins, so the literals compared here must match the
// start of the engine's messages exactly; otherwise the texts below apply.
std::string engine_error_text(const std::string& what, const std::string& output_dir) {
  if (what.rfind("保存に失敗しました", 0) == 0) {
    if (output_dir.empty()) {
      return "整形済みファイルを保存できませんでした。元ファイルと同じフォルダに書き込めるか確認してください。";
    }
    return "整形済みファイルを保存できませんでした。保存先フォルダ「" + output_dir +
           "」を作成できるか、書き込めるかを確認してください。";
  }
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

}  // namespace pactline::ui
