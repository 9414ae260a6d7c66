// pactline format: the formatted copies, plain or with tracked changes, and their change lists.
#include "cli/commands.h"

#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/services/change_report.h"
#include "app/services/document_session.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/paragraph_places.h"
#include "cli/object_line.h"

namespace pactline::cli {

int run_format(const CommandLine& line) {
  const auto& [files, settings, sw, out_dir, save] = line;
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
      formatting::CandidatePlans plans;
      if (save.report) {
        places = services::paragraph_places(session.document());
        plans = formatting::plan_each(session.document(), candidates);
      }
      formatting::TrackedResult tracked;
      services::WordingCheck check;
      std::vector<services::ChangeRow> rows;
      if (save.track_changes) {
        // As below: the report's rows are taken before the candidates go.
        std::tie(tracked, check) = std::move(session).format_tracked_once(
            output_dir, std::move(candidates), formatting::default_stamp(author),
            [&](const std::vector<core::FormattingCandidate>& applied, const formatting::TrackedResult& made) {
              if (save.report) {
                rows = services::change_rows(applied, plans, made.result.applied_ids, made.skipped, made.revision_ids,
                                             &*places);
              }
            });
      } else {
        // The candidates go before the copy is saved; the report's rows are taken from them first.
        std::tie(tracked.result, check) = std::move(session).format_once(
            output_dir, std::move(candidates), style,
            [&](const std::vector<core::FormattingCandidate>& applied, const formatting::FormattingResult& result) {
              if (save.report) rows = services::change_rows(applied, plans, result.applied_ids, {}, {}, &*places);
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

}  // namespace pactline::cli
