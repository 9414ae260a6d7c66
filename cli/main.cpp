// pactline: the command-line companion, for batch use and scripting.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/config/settings_manager.h"
#include "app/services/import_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "cli/candidate_json.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace pactline;

constexpr const char* USAGE = R"(usage:
  pactline analyze FILE.docx [--settings PATH]
  pactline --help

analyze   Reads FILE.docx (never writes it) and prints one JSON object on one line:
            file_name, file_size, paragraph_count,
            candidates      every proposed change with all its fields
                            (id, candidate_type, paragraph_index, run_index, before_text,
                             after_text, enabled, reason, color, formatter_key,
                             confidence, extra),
            summary_lines   the lines of the window's summary pane.

options
  --settings PATH   read enabled_rules and style_options from a settings.json (merged
                    with the defaults; the file is never written). Without it the
                    defaults apply.
  --help            show this text.

exit status
  0  success
  1  the document could not be read (the reason is printed on standard error, in Japanese)
  2  wrong usage, or a settings file that cannot be read
)";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Json load_settings(const std::optional<std::string>& path) {
  if (!path) return config::get_default_settings();
  std::string raw;
  try {
    raw = file_utils::read_file(file_utils::u8path(*path));
  } catch (const std::exception& e) {
    throw UsageError("設定ファイルを読み込めません: " + *path);
  }
  Json parsed = Json::parse(raw, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) throw UsageError("設定ファイルが JSON オブジェクトではありません: " + *path);
  return config::merge_with_defaults(parsed);
}

void print_line(const Json& j) {
  const std::string line = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int run_analyze(const std::vector<std::string>& files, const Json& settings) {
  if (files.size() != 1) throw UsageError("analyze takes exactly one FILE.docx");
  const std::string& file = files.front();
  try {
    const services::ImportedDocument imported = services::import_docx(file);
    const auto candidates = services::analyze_document(file, settings.value("style_options", Json::object()),
                                                       settings.value("enabled_rules", Json::object()));
    Json out = Json::object();
    out["file_name"] = imported.file_name;
    out["file_size"] = imported.file_size;
    out["paragraph_count"] = imported.paragraph_count;
    out["candidates"] = cli::to_json(candidates);
    out["summary_lines"] = services::format_summary_lines(imported, candidates);
    print_line(out);
    return 0;
  } catch (const services::ImportError_& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << USAGE;
    return 2;
  }
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    }
  }
  // Log lines go to standard error only; the JSON owns standard output.
  logging::setup_logger(std::nullopt);
  try {
    const std::string command = args.front();
    std::optional<std::string> settings_path;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
        return args[++i];
      };
      if (a == "--settings") {
        settings_path = value();
      } else if (a.rfind("--", 0) == 0) {
        throw UsageError("unknown option " + a);
      } else {
        files.push_back(a);
      }
    }
    const Json settings = load_settings(settings_path);
    if (command == "analyze") return run_analyze(files, settings);
    throw UsageError("unknown command " + command);
  } catch (const UsageError& e) {
    std::cerr << "pactline: " << e.what() << "\n\n" << USAGE;
    return 2;
  }
}
