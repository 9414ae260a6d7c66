// pactline check: the findings of the contract checks.
#include "cli/commands.h"

#include <iostream>
#include <string>

#include "app/services/checks/contract_checker.h"
#include "app/services/document_session.h"
#include "cli/object_line.h"

namespace pactline::cli {

int run_check(const CommandLine& line) {
  const auto& files = line.files;
  // Thrown outside the try block, so it reaches main, which ends with status 2 for wrong usage and
  // not with 1.
  if (files.size() != 1) throw UsageError("check takes exactly one FILE.docx");
  try {
    const auto session = services::DocumentSession::open(files.front());
    const services::ImportedDocument& imported = session.imported();
    // The findings are complete before the output line is begun, so a document that cannot be
    // opened or checked gives an error message and no half-written object.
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
    // Findings do not change the status: a script has to read count to learn whether there are
    // any.
    return 0;
  } catch (const std::exception& e) {
    std::cerr << user_message(e) << "\n";
    return 1;
  }
}

// A usage error's message, with where to look next.

}  // namespace pactline::cli
