// pactline: the command-line companion, for batch use and scripting.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/constants.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/utils/logger.h"
#include "app/utils/parallel.h"
#include "app/utils/paths.h"
#include "cli/commands.h"

namespace {

using namespace pactline;
using namespace pactline::cli;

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

}  // namespace


// Works on a copy of the arguments in passes: -v is taken out, then --help and --version are
// answered, then the first argument left picks a Command, whose flags decide which options the
// rest may hold. The parsed CommandLine goes to that command's run function, and its return value
// becomes the exit status. Wrong usage ends with 2, other exceptions that reach the handlers with
// 1.
int main(int argc, char** argv) {
  pactline::parallel::use_one_heap();
  std::vector<std::string> args(argv + 1, argv + argc);
  // "--" ends the options: everything after it is a file, however it begins.
  const auto end_of_options = [&] { return std::find(args.begin(), args.end(), std::string("--")); };
  bool verbose = false;
  // -v may stand anywhere before that; it is no file and no option of a command.
  const auto options_end = end_of_options();
  // For "-v format a.docx -- -v" the first -v sets verbose and is dropped, while the second lies
  // past options_end and stays, to be read later as a file. The predicate sets verbose as a side
  // effect.
  const auto kept_end = std::remove_if(args.begin(), options_end, [&](const std::string& a) {
    const bool flag = a == "-v" || a == "--verbose";
    verbose = verbose || flag;
    return flag;
  });
  // Only the gap that remove_if left in front of "--" is erased. This invalidates options_end,
  // which is why the loops below call end_of_options() afresh.
  args.erase(kept_end, options_end);
  // Help is looked for in a full pass of its own before the version, so "--version --help" prints
  // the help. Neither needs a valid command, and both return before the user folders and the log
  // are set up.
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
  // Also reached by "pactline -v" alone, since the flag has been taken out by now.
  if (args.empty()) {
    std::cerr << "pactline: " << usage_message("コマンドが指定されていません。") << "\n";
    return 2;
  }
  // Log lines go to app.log in the user data folder; the terminal gets them only with -v,
  // so that standard output holds the JSON alone and standard error the one-line errors.
  paths::ensure_user_dirs();
  auto& log = logging::setup_logger(paths::log_dir(), verbose);
  try {
    // The command has to be the first argument left: "--all format a.docx" is refused because
    // "--all" is looked up as a command. Only -v may stand before it.
    const std::string command = args.front();
    const Command* chosen = find_command(command);
    // Thrown inside the try block, so the handler below both logs it and prints it.
    if (!chosen) throw UsageError(usage_message("コマンド「" + command + "」はありません。"));
    log.info("pactline {} (v{})", command, APP_VERSION);
    std::optional<std::string> settings_path;
    CommandLine line;
    // These references let the option chain fill the CommandLine in place. The settings path is
    // kept apart because line holds the loaded settings, not their path.
    std::optional<std::string>& out_dir = line.out_dir;
    Switches& switches = line.switches;
    SaveOptions& save = line.save;
    std::vector<std::string>& files = line.files;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // Tested before anything else, so after the first "--" even a second "--" or "--all" is a
      // file.
      if (options_ended) {
        files.push_back(a);
        continue;
      }
      if (a == "--") {
        options_ended = true;
        continue;
      }
      // Steps i on to the value, so the loop does not read it again as an option or a file. In
      // "format a.docx --out-dir out" the option is at i = 2; value() returns args[3] and leaves i
      // at 3, and the loop ends at 4. The value is taken whatever it begins with, and an option
      // that stands last throws.
      auto value = [&]() -> std::string {
        if (i + 1 >= args.size()) throw UsageError(usage_message("オプション " + a + " には値が必要です。"));
        return args[++i];
      };
      if (a == "--settings") {
        settings_path = value();
      } else if (a == "--out-dir" && chosen->save_options) {
        // An option the chosen command does not have fails its flag test here, falls through the
        // chain and is refused at the "--" branch: "analyze --all" ends there because analyze has
        // switches set to false.
        out_dir = value();
      } else if (a == "--enable" && chosen->switches) {
        // Ids add up when the option is repeated, whereas a repeated --settings, --out-dir,
        // --report or --author keeps the last value.
        for (auto& id : split_ids(value())) switches.enable.push_back(std::move(id));
      } else if (a == "--disable" && chosen->switches) {
        for (auto& id : split_ids(value())) switches.disable.push_back(std::move(id));
      } else if (a == "--unlock" && chosen->switches) {
        for (auto& id : split_ids(value())) switches.unlock.push_back(std::move(id));
      } else if (a == "--track-changes" && chosen->save_options) {
        save.track_changes = true;
      } else if (a == "--report" && chosen->save_options) {
        save.report = value();
      } else if (a == "--author" && chosen->save_options) {
        save.author = value();
        // Checked while parsing, so an unusable name stops the run before a document is opened or
        // a copy saved.
        if (!formatting::is_usable_author(save.author)) {
          throw UsageError(usage_message("--author には制御文字を含まない名前を指定してください。"));
        }
      } else if (a == "--all" && chosen->switches) {
        switches.all = true;
      } else if (a.rfind("--", 0) == 0) {
        // Has to stay behind all the known options, as it catches whatever else begins with two
        // dashes. An argument with a single dash goes on to the files.
        throw UsageError(usage_message("オプション " + a + " は " + command + " では使えません。"));
      } else {
        files.push_back(a);
      }
    }
    // The message can name format outright because it is the one entry of COMMANDS with many_files
    // set; another such command would need the name taken from command, as below.
    if (chosen->many_files && files.empty()) {
      throw UsageError(usage_message("format には FILE.docx を1つ以上指定してください。"));
    }
    if (!chosen->many_files && files.size() != 1) {
      throw UsageError(usage_message(command + " には FILE.docx をちょうど1つ指定してください。"));
    }
    // Loaded last, so mistakes in the arguments are reported before the settings file is looked
    // at.
    line.settings = load_settings(settings_path);
    // Passes on 0 or 1 from the command, or 3 from format when only a change list failed.
    return chosen->run(line);
  } catch (const UsageError& e) {
    // The message goes in as an argument and not as the format text, because it can quote what the
    // user typed, braces included.
    log.warn("{}", e.what());
    std::cerr << "pactline: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    // The commands turn failures on a document into a status themselves; what arrives here was
    // thrown outside their try blocks, for instance during the parsing.
    std::cerr << "pactline: " << user_message(e) << "\n";
    return 1;
  }
}

