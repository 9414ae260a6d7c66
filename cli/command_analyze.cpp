// pactline analyze: the proposals, written as they are found.
#include "cli/commands.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/core/content_report.h"
#include "app/services/document_session.h"
#include "cli/candidate_json.h"
#include "cli/object_line.h"

namespace pactline::cli {

int run_analyze(const CommandLine& line) {
  const auto& files = line.files;
  const auto& settings = line.settings;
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

}  // namespace pactline::cli
