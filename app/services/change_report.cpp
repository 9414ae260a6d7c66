/*
 * Checks that formatting left a document's wording alone, and writes what became of each candidate
 * as a CSV report. The check functions all end in one comparison of two extracted wordings, whose
 * message is printed below the report's rows. The rows come from joining the candidates with their
 * plans by position, with applied and skipped ids by name, and with revision ids by index. The
 * finished CSV text is then saved under a wanted path, for which a default can be derived from the
 * output document's path.
 */
#include "app/services/change_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "app/docx/docx_error.h"
#include "app/docx/document.h"
#include "app/docx/package.h"
#include "app/services/change_values.h"
#include "app/services/output_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/utf8.h"

namespace pactline::services {

namespace {

// The characters a difference is shown with, on either side.
constexpr std::size_t CONTEXT_CHARS = 12;

// UTF-8 continuation bytes have the form 10xxxxxx. Of 条 (E6 9D A1) only E6 passes, so counting the
// bytes that pass counts characters.
bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Up to CONTEXT_CHARS characters of `s` from byte `at`, a character's start.
std::string excerpt(const std::string& s, std::size_t at) {
  // Reached when one text is the beginning of the other: the shorter has nothing left to show.
  if (at >= s.size()) return "（なし）";
  std::size_t end = at;
  for (std::size_t n = 0; n < CONTEXT_CHARS && end < s.size(); ++n) {
    // Steps over the lead byte first, then over its continuation bytes, so the cut never falls
    // inside a character.
    do ++end;
    while (end < s.size() && !starts_character(s[end]));
  }
  return "「" + s.substr(at, end - at) + "」";
}

// A cell that starts as a formula does (=, +, -, @, a tab or a carriage return) is one a
// spreadsheet evaluates: a leading apostrophe keeps it text, as spreadsheet exports do.
bool reads_as_formula(std::string_view value) {
  return !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

// Quotes every field, so commas and line breaks in a value need no care of their own. Inner quotes
// are doubled and the apostrophe goes inside the quotes: =A"1 becomes "'=A""1".
std::string csv_field(std::string_view value) {
  std::string out = "\"";
  if (reads_as_formula(value)) out += '\'';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += csv_field(fields[i]);
  }
  return out + "\r\n";
}

// The parts either side could not read, and the sentence that names them ("" for none).
std::string not_compared_note(const Wording& source, const Wording& output, std::vector<std::string>& names) {
  // set_union needs both ranges in ascending order; a part that both sides list is named once.
  std::set_union(source.unreadable.begin(), source.unreadable.end(), output.unreadable.begin(), output.unreadable.end(),
                 std::back_inserter(names));
  if (names.empty()) return {};
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : "、") + n;
  return "。ただし " + list + " は読み取れないため照合していません";
}

WordingCheck compare_wording(const Wording& source, const Wording& output) {
  WordingCheck check;
  check.compared = source.chars;
  // Filled in before the texts are compared, so that a match also names the parts it does not
  // cover.
  const std::string note = not_compared_note(source, output, check.not_compared);
  if (source.text == output.text) {
    check.message = "文言の変更：なし（非空白文字 " + std::to_string(source.chars) + " 字を照合" + note + "）";
    return check;
  }
  check.same = false;
  // Both are well-formed UTF-8 with the same bytes before `at`, so the character the first
  // differing byte belongs to starts at the same place in both.
  const auto [a, b] = std::mismatch(source.text.begin(), source.text.end(), output.text.begin(), output.text.end());
  // This may point into the middle of a character. For 甲乙 against 甲丙 the bytes first differ at 4,
  // the second byte of 乙, and the step back gives 3.
  std::size_t at = static_cast<std::size_t>(a - source.text.begin());
  // The text that has a byte at `at`. When the source ends there, the output must go on, since the
  // two are not equal.
  const std::string& longer = at < source.text.size() ? source.text : output.text;
  while (at > 0 && !starts_character(longer[at])) --at;
  // Characters wholly before the difference; the message adds one to count from 1. In 甲乙 against
  // 甲丙 one character precedes, so it says 2 字目.
  const auto chars_before =
      static_cast<std::size_t>(std::count_if(source.text.begin(), source.text.begin() + static_cast<std::ptrdiff_t>(at), starts_character));
  check.message = "文言の変更：あり（非空白文字の " + std::to_string(chars_before + 1) + " 字目から異なります。元の文書：" +
                  excerpt(source.text, at) + "、整形後：" + excerpt(output.text, at) + note + "）";
  return check;
}

}  // namespace

WordingCheck check_wording_bytes(const std::string& source_bytes, const std::string& output_bytes) {
  return compare_wording(docx::package_wording(docx::Package(source_bytes)), docx::package_wording(docx::Package(output_bytes)));
}

WordingCheck check_wording_against(const Wording& source_wording, const std::string& output_bytes) {
  return compare_wording(source_wording, docx::package_wording(docx::Package(output_bytes)));
}

WordingCheck check_wording(const std::string& source_path, const std::string& output_path) {
  std::string source;
  std::string output;
  try {
    source = file_utils::read_file(file_utils::u8path(source_path));
    output = file_utils::read_file(file_utils::u8path(output_path));
  } catch (const std::exception&) {
    throw docx::DocxError("文言の照合のためにファイルを読み込めませんでした。");
  }
  // Outside the try, so an error from opening the packages keeps its own message and is not
  // reported as a failed read.
  return check_wording_bytes(source, output);
}

std::vector<ChangeRow> change_rows(const std::vector<core::FormattingCandidate>& candidates,
                                   const formatting::CandidatePlans& plans,
                                   const std::vector<std::string>& applied_ids,
                                   const std::vector<formatting::SkippedCandidate>& skipped,
                                   const std::vector<std::pair<std::size_t, std::int64_t>>& revision_ids,
                                   const ParagraphPlaces* places) {
  if (plans.size() != candidates.size()) throw std::invalid_argument("one plan per candidate");
  // The keys are views of ids in the caller's lists, which outlive both maps. emplace keeps the
  // first entry, so an id skipped twice shows its first reason.
  std::unordered_map<std::string_view, std::string> left_out;
  for (const auto& s : skipped) left_out.emplace(s.id, "見送り：" + s.reason);
  std::unordered_map<std::string_view, bool> applied;
  applied.reserve(applied_ids.size());
  for (const auto& id : applied_ids) applied.emplace(id, true);
  std::vector<std::pair<int, ChangeRow>> rows;
  rows.reserve(candidates.size());
  // One cursor walks the revisions beside the candidates and never goes back, so `revision_ids`
  // must be in ascending order of candidate index. With {0,5}, {0,6}, {2,9}, row 0 gets "5 6", row
  // 1 nothing and row 2 "9".
  auto revision = revision_ids.begin();
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const auto& c = candidates[k];
    ChangeRow row;
    if (places) {
      row.paragraph = static_cast<int>(places->number_of(c.paragraph_index));
      row.article = places->article_of(c.paragraph_index);
    } else {
      // Without `places` the article stays blank and paragraphs are numbered from 1; 0 marks a
      // candidate of the whole document.
      row.paragraph = c.paragraph_index < 0 ? 0 : c.paragraph_index + 1;
    }
    row.kind = std::string(c.label());
    ChangeValues values = change_values(c, plans[k] ? &*plans[k] : nullptr);
    row.target = std::move(values.target);
    row.before = std::move(values.before);
    row.after = std::move(values.after);
    row.reason = c.reason;
    // The order decides: an applied id wins over a skip entry, and a skip reason over the
    // candidate being switched off.
    if (applied.count(c.id)) {
      row.state = c.is_unlocked() ? "適用（保護を解除）" : "適用";
    } else if (const auto it = left_out.find(c.id); it != left_out.end()) {
      row.state = it->second;
    } else if (!c.enabled) {
      row.state = c.is_locked() ? "保護のため未適用" : "除外";
    } else {
      // Switched on, yet neither applied nor given a reason for being skipped.
      row.state = "適用できず";
    }
    while (revision != revision_ids.end() && revision->first < k) ++revision;
    for (; revision != revision_ids.end() && revision->first == k; ++revision) {
      if (!row.revision_ids.empty()) row.revision_ids += ' ';
      row.revision_ids += std::to_string(revision->second);
    }
    rows.emplace_back(c.paragraph_index, std::move(row));
  }
  // Sorted only now, because plans and revisions are matched by the candidates' original
  // positions. Negative indices come first, so rows for the whole document lead; rows of one
  // paragraph keep their candidate order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ChangeRow> out;
  out.reserve(rows.size());
  for (auto& [index, row] : rows) out.push_back(std::move(row));
  return out;
}

std::string change_report_csv(const std::vector<ChangeRow>& rows, const WordingCheck& check,
                              const std::string& source_path, const std::string& output_path) {
  // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of the
  // Japanese text.
  std::string out = "\xEF\xBB\xBF";
  out += csv_line({"条", "段落", "種類", "対象テキスト", "変更前", "変更後", "理由", "状態", "変更履歴ID"});
  for (const ChangeRow& r : rows) {
    out += csv_line({r.article, r.paragraph > 0 ? std::to_string(r.paragraph) : "文書全体", r.kind, r.target, r.before,
                     r.after, r.reason, r.state, r.revision_ids});
  }
  // An empty line sets the closing lines, which have fewer fields, apart from the table.
  out += "\r\n";
  out += csv_line({check.message});
  out += csv_line({"元の文書", source_path});
  out += csv_line({"整形後の文書", output_path});
  return out;
}

std::string default_report_path(const std::string& output_path) {
  const auto path = file_utils::u8path(output_path);
  std::string stem = file_utils::path_string(path.stem());
  const std::string tail = "_変更一覧.csv";
  // File systems take 255 bytes a name; the copy's name may use them nearly all. The stem
  // is cut at a character so that the name fits with room for a number such as "(12)".
  constexpr std::size_t NAME_BYTES = 255;
  constexpr std::size_t NUMBER_ROOM = 8;
  // The tail takes 17 bytes, which leaves 255 - 8 - 17 = 230 for the stem. A stem of 80 three-byte
  // characters (240 bytes) is cut to 76 of them, 228 bytes, as a 77th would end at 231.
  if (stem.size() + tail.size() + NUMBER_ROOM > NAME_BYTES) {
    const std::size_t room = NAME_BYTES - NUMBER_ROOM - tail.size();
    std::size_t cut = 0;
    for (std::size_t pos = 0; pos < stem.size();) {
      text::decode_next(stem, pos);
      if (pos > room) break;
      cut = pos;
    }
    stem.resize(cut);
  }
  // Same folder as the output, with the extension replaced: 契約.docx gives 契約_変更一覧.csv.
  return file_utils::path_string(path.parent_path() / file_utils::u8path(stem + tail));
}

std::string save_change_report(const std::string& wanted_path, const std::string& csv) {
  try {
    return write_new_file(wanted_path, csv);
  } catch (const std::system_error& e) {
    logging::get_logger().error("変更一覧の保存失敗: {}: {}", wanted_path, e.what());
    // The value is compared with errno constants only when the error is of the generic category.
    // Others become 0, which matches no case below and gets the general message.
    const int err = e.code().category() == std::generic_category() ? e.code().value() : 0;
    if (err == ENAMETOOLONG) {
      throw ChangeReportError("変更一覧を保存できませんでした。ファイル名が長すぎます。短い名前を指定してください。");
    }
    if (err == ENOENT || err == ENOTDIR) {
      throw ChangeReportError("変更一覧を保存できませんでした。保存先のフォルダが見つかりません。");
    }
    if (err == ENOSPC) {
      throw ChangeReportError("変更一覧を保存できませんでした。ディスクの空き容量が足りません。");
    }
    throw ChangeReportError("変更一覧を保存できませんでした。保存先のフォルダに書き込めるか確かめてください。");
  }
}

}  // namespace pactline::services
