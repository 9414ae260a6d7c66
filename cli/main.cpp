// pactline: the command-line companion, for batch use and scripting.
#include <algorithm>
#include <cstdint>
#include <new>
#include <system_error>
#include <tuple>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/settings_manager.h"
#include "app/config/style_options.h"
#include "app/constants.h"
#include "app/core/content_report.h"
#include "app/core/display_model.h"
#include "app/services/change_report.h"
#include "app/services/checks/contract_checker.h"
#include "app/services/document_session.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/paths.h"
#include "cli/candidate_json.h"
#include "cli/json_text.h"
#include "cli/object_line.h"
#include "cli/paragraph_json.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace pactline;
using cli::append_candidate_json;
using cli::append_json_string;
using cli::append_paragraph_json;
using cli::dump;
using cli::ObjectLine;

constexpr const char* USAGE = R"(usage:
  pactline analyze FILE.docx [--settings PATH]
  pactline format FILE.docx [FILE.docx ...] [--settings PATH] [--out-dir DIR]
                  [--enable ID,...] [--disable ID,...] [--unlock ID,...] [--all]
                  [--track-changes] [--author NAME] [--report FILE.csv]
  pactline model FILE.docx [--settings PATH] [--enable ID,...] [--disable ID,...]
                 [--unlock ID,...] [--all]
  pactline check FILE.docx
  pactline --help | --version
  Every command also takes -v (--verbose). "--" ends the options: what follows it is a
  file, even when it begins with "-".

analyze   Reads FILE.docx (never writes it) and prints one JSON object on one line:
            file_name, file_size, paragraph_count,
            candidates      every proposed change with all its fields
                            (id, candidate_type, paragraph_index, run_index, before_text,
                             after_text, enabled, reason, color, formatter_key,
                             confidence, extra),
            summary_lines   the lines of the window's summary pane,
            left_alone      what the formatting does not touch: tables (position, rows,
                            columns, paragraphs), text boxes, content controls,
                            headers/footers with text, footnotes, tracked changes,
                            comments, and the sentences the window shows for them.

format    Analyses each FILE.docx on its own, switches candidates as asked, and saves a
          formatted copy named FILE_整形済み.docx (then (2), (3), ...) next to the source
          or in --out-dir. The source is never written and no file is ever replaced.
          Prints one JSON object per file, one per line:
            file, output_path, applied, skipped_disabled, failed,
            applied_by_type   successes per kind (kind text value -> count),
            summary_lines     the lines of the completion report;
          a file that fails prints {"file": ..., "error": message} instead.
          Paths are written so that they name their files: a byte of a name that is
          no UTF-8 becomes the escape \udc80..\udcff of that byte (Python reads it
          back with os.fsencode).
          Candidates start as the analysis proposes them: switched on, except the
          protected ones (blank clean-up in signature blocks, aligned or tabbed lines).

model     Prints what the preview shows, as one JSON object on one line:
            original   the document's paragraphs as read,
            virtual    the paragraphs as the formatted copy will have them, after
                       the same switches as format,
            by_paragraph  paragraph index -> ids of its candidates.
          Each paragraph: text, runs (text, font_name, size_pt, bold; null when
          absent), line_spacing, left_indent_emu, is_article_header, is_empty,
          modification_types (sorted kind text values).

check     Reads FILE.docx (never writes it) and prints what a lawyer should look at, as
          one JSON object on one line: file_name, paragraph_count, count, and
            findings   each with kind, message (Japanese) and paragraphs (indices);
          kinds: article numbering (gap, duplicate, order), citations of missing
          articles and of 前条/次条 with no such article, typed 項/号 numbers, mixed
          notation, definitions used twice or never. Exit status 0 whatever is found.

options
  --settings PATH   read enabled_rules and style_options from a settings.json (merged
                    with the defaults; the file is never written). Without it the
                    defaults apply.
  --out-dir DIR     folder for the formatted copies (default: the settings'
                    output_dir, or the source's folder when that is empty).
  --enable IDS      switch these candidates on (comma-separated ids such as
                    space:3,break:12). A protected candidate needs --unlock.
  --disable IDS     switch these candidates off.
  --unlock IDS      confirm protected candidates and switch them on.
  --all             switch every candidate on, protected ones included.
  --track-changes   (format) save every change as a tracked change that Word and
                    LibreOffice can accept or reject one by one, as
                    FILE_整形済み(変更履歴).docx; prints skipped_revisions too.
                    Each kind's revisions carry their own author, 「Quorvel Pactline
                    （フォント統一）」 etc., so that a reviewer can show one kind at a
                    time; the copy opens with change tracking on.
  --author NAME     (format) one author NAME for every tracked change instead
                    (also the settings' revision_author).
  --report FILE.csv (format) also write the change list (UTF-8 with BOM; numbered
                    when the name is taken); prints report_path. wording_check, the
                    comparison of the saved file's text with the source, is always printed.
                    When the change list cannot be written, the copy stays saved: the
                    record has output_path and report_error (the change list's message).
  -v, --verbose     also print the log lines on standard error.
  --version         print the program's name and version.
  --help            show this text.

log
  Log lines go to app.log in the log folder of the user data folder (the same one
  the window uses), not to the terminal unless -v is given. Errors are printed on
  standard error as one Japanese line.

exit status
  0  success (for check: whatever is found)
  1  a document could not be read, formatted or saved (the reason is printed on
     standard error, in Japanese)
  2  wrong usage, or a settings file that cannot be read or holds a value that
     cannot be used (a style option that is no number or text as it should be, or
     font_size outside 1 to 1638 points); the message names the setting
  3  (format --report) every copy was saved, but a change list could not be written
)";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Settings files are small; a larger one is not a settings file.
constexpr std::uint64_t MAX_SETTINGS_BYTES = 16ull * 1024 * 1024;

Json load_settings(const std::optional<std::string>& path) {
  if (!path) return config::get_default_settings();
  std::string raw;
  try {
    // Regular files only: a FIFO or a device would block or never end.
    raw = file_utils::read_file(file_utils::u8path(*path), MAX_SETTINGS_BYTES);
  } catch (const std::system_error& e) {
    throw UsageError("設定ファイルを読み込めません（" + file_utils::describe_error(e.code()) + "）: " + *path);
  }
  const std::optional<Json> parsed = config::parse_settings_text(raw);
  if (!parsed || !parsed->is_object()) {
    throw UsageError("設定ファイルが JSON オブジェクトではないか、入れ子が深すぎます: " + *path);
  }
  Json merged = config::merge_with_defaults(*parsed);
  const config::StyleOptions style = config::StyleOptions::read(merged.value("style_options", Json::object()));
  if (!style.problems.empty()) throw UsageError(config::problem_text(style, " ") + " " + *path);
  return merged;
}

// The message for the user: our own errors carry a Japanese sentence; anything else
// gets one here, its detail going to the log.
std::string user_message(const std::exception& e) {
  if (dynamic_cast<const services::ImportError_*>(&e) || dynamic_cast<const formatting::FormattingEngineError*>(&e) ||
      dynamic_cast<const services::ChangeReportError*>(&e)) {
    return e.what();
  }
  logging::log_error_with_details("予期せぬエラー", e);
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "メモリが不足したため処理を中断しました。";
  return "予期せぬエラーのため処理を中断しました（詳細はログを参照してください）。";
}

void print_text_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// One record of format: the members that name files are written so that a name that is no
// UTF-8 still names its file.
void print_record(const Json& record) {
  std::string line = "{";
  for (const auto& [key, value] : record.items()) {
    if (line.size() > 1) line += ',';
    append_json_string(line, key);
    line += ':';
    const bool names_a_file = key == "file" || key == "output_path" || key == "report_path";
    if (names_a_file && value.is_string()) {
      cli::append_json_path(line, value.get_ref<const std::string&>());
    } else {
      line += dump(value);
    }
  }
  line += '}';
  print_text_line(line);
}

// Hands `value` over to the end of the process: freeing a document's worth of small
// records one by one only delays the exit. Sanitizer builds free it, so that their
// leak check stays meaningful.
template <typename T>
void keep_until_exit(T& value) {
#if defined(__SANITIZE_ADDRESS__) || defined(PACTLINE_FULL_TEARDOWN)
  (void)value;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  (void)value;
#else
  new T(std::move(value));
#endif
#else
  new T(std::move(value));
#endif
}

struct Switches {
  bool all = false;
  std::vector<std::string> enable;
  std::vector<std::string> disable;
  std::vector<std::string> unlock;
};

std::vector<std::string> split_ids(const std::string& list) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto comma = list.find(',', start);
    std::string id = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!id.empty()) ids.push_back(std::move(id));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

core::FormattingCandidate* find_candidate(std::vector<core::FormattingCandidate>& candidates, const std::string& id,
                                          const std::string& file) {
  for (auto& c : candidates) {
    if (c.id == id) return &c;
  }
  std::cerr << file << ": 候補 " << id << " は見つかりません\n";
  return nullptr;
}

void apply_switches(std::vector<core::FormattingCandidate>& candidates, const Switches& sw, const std::string& file) {
  if (sw.all) {
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
  }
  for (const auto& id : sw.enable) {
    if (auto* c = find_candidate(candidates, id, file)) {
      if (c->is_locked()) {
        std::cerr << file << ": 候補 " << id << " は保護されています。--unlock で確認してください\n";
      } else {
        c->enabled = true;
      }
    }
  }
  for (const auto& id : sw.disable) {
    if (auto* c = find_candidate(candidates, id, file)) c->enabled = false;
  }
  for (const auto& id : sw.unlock) {
    if (auto* c = find_candidate(candidates, id, file)) {
      if (c->is_protected()) c->unlock();
      c->enabled = true;
    }
  }
}

struct SaveOptions {
  bool track_changes = false;
  std::string author;  // one author for every revision; empty: one per kind
  std::optional<std::string> report;
};

int run_format(const std::vector<std::string>& files, const Json& settings, const Switches& sw,
               const std::optional<std::string>& out_dir, const SaveOptions& save) {
  if (files.empty()) throw UsageError("format needs at least one FILE.docx");
  const Json style = settings.value("style_options", Json::object());
  const Json rules = settings.value("enabled_rules", Json::object());
  const Json configured_dir = settings.value("output_dir", Json(""));
  const std::string output_dir = out_dir ? *out_dir : (configured_dir.is_string() ? configured_dir.get<std::string>() : "");
  const Json configured_author = settings.value("revision_author", Json(""));
  const std::string author =
      !save.author.empty() ? save.author : (configured_author.is_string() ? configured_author.get<std::string>() : "");
  int status = 0;
  bool report_failed = false;
  for (const std::string& file : files) {
    Json out = Json::object();
    out["file"] = file;
    try {
      // The wording check reads the source's wording from the walk the open makes anyway.
      auto session = services::DocumentSession::open(file, services::DocumentSession::Reading::document_and_wording);
      auto candidates = session.analyze(style, rules);
      apply_switches(candidates, sw, file);
      // Read before the formatting takes the parse over.
      std::optional<services::ParagraphPlaces> places;
      if (save.report) places = services::paragraph_places(session.document());
      formatting::TrackedResult tracked;
      services::WordingCheck check;
      std::vector<services::ChangeRow> rows;
      if (save.track_changes) {
        std::tie(tracked, check) =
            std::move(session).format_tracked_once(output_dir, candidates, formatting::default_stamp(author));
        if (save.report) {
          rows = services::change_rows(candidates, tracked.result.applied_ids, tracked.skipped, tracked.revision_ids,
                                       &*places);
        }
      } else {
        // The candidates go before the copy is saved; the report's rows are taken from them first.
        std::tie(tracked.result, check) = std::move(session).format_once(
            output_dir, std::move(candidates), style,
            [&](const std::vector<core::FormattingCandidate>& applied, const formatting::FormattingResult& result) {
              if (save.report) rows = services::change_rows(applied, result.applied_ids, {}, {}, &*places);
            });
      }
      const auto& result = tracked.result;
      out["output_path"] = result.output_path;
      out["applied"] = result.applied;
      out["skipped_disabled"] = result.skipped_disabled;
      out["failed"] = result.failed;
      Json by_type = Json::object();
      for (const auto& [type, n] : result.applied_by_type) by_type[std::string(core::to_value(type))] = n;
      out["applied_by_type"] = by_type;
      out["summary_lines"] = result.summary_lines();
      if (save.track_changes) {
        Json skipped = Json::array();
        for (const auto& s : tracked.skipped) skipped.push_back({{"id", s.id}, {"reason", s.reason}});
        out["skipped_revisions"] = std::move(skipped);
      }
      out["wording_check"] = check.message;
      if (save.report) {
        // The copy is saved whatever becomes of its change list: the record says both.
        try {
          const std::string csv = services::change_report_csv(rows, check, file, result.output_path);
          out["report_path"] = services::save_change_report(*save.report, csv);
        } catch (const std::exception& e) {
          const std::string message = user_message(e);
          std::cerr << file << ": " << message << "\n";
          out["report_error"] = message;
          report_failed = true;
        }
      }
      if (&file == &files.back()) {
        keep_until_exit(candidates);
        keep_until_exit(session);
      }
    } catch (const std::exception& e) {
      const std::string message = user_message(e);
      std::cerr << file << ": " << message << "\n";
      out = Json::object();  // a half-filled record would read as a result
      out["file"] = file;
      out["error"] = message;
      status = 1;
    }
    print_record(out);
  }
  return status == 0 && report_failed ? 3 : status;
}

// The candidates of paragraphs, grouped: paragraph p's are list[first[p]..first[p + 1]), in
// the order of the candidate list. Whole-document candidates belong to none.
struct CandidatesInOrder {
  std::vector<std::size_t> first;
  std::vector<const core::FormattingCandidate*> list;
};

CandidatesInOrder group_by_paragraph(const std::vector<core::FormattingCandidate>& candidates) {
  std::size_t paragraphs = 0;
  for (const auto& c : candidates) {
    if (!c.is_document_level()) paragraphs = std::max(paragraphs, static_cast<std::size_t>(c.paragraph_index) + 1);
  }
  CandidatesInOrder out;
  out.first.assign(paragraphs + 1, 0);
  for (const auto& c : candidates) {
    if (!c.is_document_level()) ++out.first[static_cast<std::size_t>(c.paragraph_index) + 1];
  }
  for (std::size_t p = 0; p < paragraphs; ++p) out.first[p + 1] += out.first[p];
  out.list.resize(out.first[paragraphs]);
  std::vector<std::size_t> next(out.first.begin(), out.first.end() - 1);
  for (const auto& c : candidates) {
    if (!c.is_document_level()) out.list[next[static_cast<std::size_t>(c.paragraph_index)]++] = &c;
  }
  return out;
}

int run_model(const std::vector<std::string>& files, const Json& settings, const Switches& sw) {
  if (files.size() != 1) throw UsageError("model takes exactly one FILE.docx");
  const std::string& file = files.front();
  try {
    auto session = services::DocumentSession::open(file);
    auto candidates = session.analyze(settings.value("style_options", Json::object()),
                                      settings.value("enabled_rules", Json::object()));
    apply_switches(candidates, sw, file);
    ObjectLine out;
    // The original model is written paragraph by paragraph as it is read, never held whole:
    // the formatting below changes the document itself, and a long contract's model is a
    // quarter of the peak. Only running out of memory can now cut the line short.
    out.begin_array("original");
    session.display_model_each([&](core::ParagraphStyle&& style) {
      out.array_element_written([&](std::string& text) { append_paragraph_json(text, style); });
    });
    out.end_array();
    // The model after formatting likewise: held whole, it was the largest thing made here.
    out.begin_array("virtual");
    std::move(session).virtual_model_once(candidates, [&](core::ParagraphStyle&& p) {
      out.array_element_written([&](std::string& text) { append_paragraph_json(text, p); });
    });
    out.end_array();
    // Each paragraph's candidates in list order, paragraphs in ascending order: placed by a
    // count per paragraph, and written entry by entry (building a JSON object key by key
    // searched the keys each time, quadratic in the paragraph count).
    const CandidatesInOrder by_paragraph = group_by_paragraph(candidates);
    out.begin_object("by_paragraph");
    for (std::size_t p = 0; p + 1 < by_paragraph.first.size(); ++p) {
      const std::size_t begin = by_paragraph.first[p];
      const std::size_t end = by_paragraph.first[p + 1];
      if (begin == end) continue;
      out.object_entry_written(std::to_string(p), [&](std::string& text) {
        text += '[';
        for (std::size_t i = begin; i < end; ++i) {
          if (i != begin) text += ',';
          append_json_string(text, by_paragraph.list[i]->id);
        }
        text += ']';
      });
    }
    out.end_object();
    out.print();
    keep_until_exit(session);
    keep_until_exit(candidates);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << user_message(e) << "\n";
    return 1;
  }
}

int run_analyze(const std::vector<std::string>& files, const Json& settings) {
  if (files.size() != 1) throw UsageError("analyze takes exactly one FILE.docx");
  const std::string& file = files.front();
  try {
    // The body's share of what is left alone is read on the open's walk of the tree.
    auto session = services::DocumentSession::open(file, services::DocumentSession::Reading::document_and_inventory);
    const services::ImportedDocument& imported = session.imported();
    // What can still fail comes before the first byte goes out. The candidates are written
    // as each analyzer finds them and then freed: a long contract has hundreds of thousands.
    const Json left_alone = session.content_report().to_json();
    ObjectLine out;
    out.member("file_name", imported.file_name);
    out.member("file_size", imported.file_size);
    out.member("paragraph_count", imported.paragraph_count);
    core::CandidateTally tally;
    out.begin_array("candidates");
    session.analyze_each(settings.value("style_options", Json::object()), settings.value("enabled_rules", Json::object()),
                         [&](std::vector<core::FormattingCandidate>&& found) {
                           for (const auto& c : found) {
                             tally.include(c);
                             out.array_element_written([&](std::string& text) { append_candidate_json(text, c); });
                           }
                         });
    out.end_array();
    out.member("summary_lines", services::format_summary_lines(imported, tally));
    out.member("left_alone", left_alone);
    out.print();
    keep_until_exit(session);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << user_message(e) << "\n";
    return 1;
  }
}

int run_check(const std::vector<std::string>& files) {
  if (files.size() != 1) throw UsageError("check takes exactly one FILE.docx");
  try {
    const auto session = services::DocumentSession::open(files.front());
    const services::ImportedDocument& imported = session.imported();
    const auto findings = checks::check_contract(session.document());
    ObjectLine out;
    out.member("file_name", imported.file_name);
    out.member("paragraph_count", imported.paragraph_count);
    out.member("count", findings.size());
    out.array_member("findings", findings.size(), [&](std::size_t i) {
      Json j = Json::object();
      j["kind"] = findings[i].kind;
      j["message"] = findings[i].message;
      j["paragraphs"] = findings[i].paragraphs;
      return j;
    });
    out.print();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << user_message(e) << "\n";
    return 1;
  }
}

// A usage error's message, with where to look next.
std::string usage_message(const std::string& what) { return what + "使い方は pactline --help で表示できます。"; }

bool is_command(const std::string& c) { return c == "analyze" || c == "format" || c == "model" || c == "check"; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // "--" ends the options: everything after it is a file, however it begins.
  const auto end_of_options = [&] { return std::find(args.begin(), args.end(), std::string("--")); };
  bool verbose = false;
  // -v may stand anywhere before that; it is no file and no option of a command.
  const auto options_end = end_of_options();
  const auto kept_end = std::remove_if(args.begin(), options_end, [&](const std::string& a) {
    const bool flag = a == "-v" || a == "--verbose";
    verbose = verbose || flag;
    return flag;
  });
  args.erase(kept_end, options_end);
  for (auto it = args.begin(); it != end_of_options(); ++it) {
    if (*it == "--help" || *it == "-h") {
      std::cout << USAGE;
      return 0;
    }
  }
  for (auto it = args.begin(); it != end_of_options(); ++it) {
    if (*it == "--version") {
      std::cout << APP_NAME << ' ' << APP_VERSION << '\n';
      return 0;
    }
  }
  if (args.empty()) {
    std::cerr << "pactline: " << usage_message("コマンドが指定されていません。") << "\n";
    return 2;
  }
  // Log lines go to app.log in the user data folder; the terminal gets them only with -v,
  // so that standard output holds the JSON alone and standard error the one-line errors.
  paths::ensure_user_dirs();
  auto& log = logging::setup_logger(paths::log_dir(), verbose);
  try {
    const std::string command = args.front();
    if (!is_command(command)) throw UsageError(usage_message("コマンド「" + command + "」はありません。"));
    log.info("pactline {} (v{})", command, APP_VERSION);
    std::optional<std::string> settings_path;
    std::optional<std::string> out_dir;
    Switches switches;
    SaveOptions save;
    std::vector<std::string> files;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (options_ended) {
        files.push_back(a);
        continue;
      }
      if (a == "--") {
        options_ended = true;
        continue;
      }
      auto value = [&]() -> std::string {
        if (i + 1 >= args.size()) throw UsageError(usage_message("オプション " + a + " には値が必要です。"));
        return args[++i];
      };
      if (a == "--settings") {
        settings_path = value();
      } else if (a == "--out-dir" && command == "format") {
        out_dir = value();
      } else if (a == "--enable" && (command == "format" || command == "model")) {
        for (auto& id : split_ids(value())) switches.enable.push_back(std::move(id));
      } else if (a == "--disable" && (command == "format" || command == "model")) {
        for (auto& id : split_ids(value())) switches.disable.push_back(std::move(id));
      } else if (a == "--unlock" && (command == "format" || command == "model")) {
        for (auto& id : split_ids(value())) switches.unlock.push_back(std::move(id));
      } else if (a == "--track-changes" && command == "format") {
        save.track_changes = true;
      } else if (a == "--report" && command == "format") {
        save.report = value();
      } else if (a == "--author" && command == "format") {
        save.author = value();
        if (!formatting::is_usable_author(save.author)) {
          throw UsageError(usage_message("--author には制御文字を含まない名前を指定してください。"));
        }
      } else if (a == "--all" && (command == "format" || command == "model")) {
        switches.all = true;
      } else if (a.rfind("--", 0) == 0) {
        throw UsageError(usage_message("オプション " + a + " は " + command + " では使えません。"));
      } else {
        files.push_back(a);
      }
    }
    if (command == "format" && files.empty()) {
      throw UsageError(usage_message("format には FILE.docx を1つ以上指定してください。"));
    }
    if (command != "format" && files.size() != 1) {
      throw UsageError(usage_message(command + " には FILE.docx をちょうど1つ指定してください。"));
    }
    const Json settings = load_settings(settings_path);
    if (command == "analyze") return run_analyze(files, settings);
    if (command == "format") return run_format(files, settings, switches, out_dir, save);
    if (command == "model") return run_model(files, settings, switches);
    return run_check(files);
  } catch (const UsageError& e) {
    log.warn("{}", e.what());
    std::cerr << "pactline: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pactline: " << user_message(e) << "\n";
    return 1;
  }
}
