#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"
#include "app/core/content_report.h"
#include "app/core/display_model.h"
#include "app/core/finding.h"
#include "app/services/formatting/virtual_model.h"
#include "app/services/change_report.h"
#include "app/services/document_session.h"
#include "app/services/paragraph_places.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"

namespace pactline::services {

// What makes two proposals of two analyses the same one: kind, paragraph, run and the value
// it sets. A choice is carried from one analysis to the next only between equal keys.
std::string proposal_key(const core::FormattingCandidate& candidate);

// The document under review and the user's choices: the imported document, its candidates,
// each candidate's on/off with the history of those switches, and the saves. The window shows
// it and forwards clicks; the logic lives here, without widgets.
class Workbench {
 public:
  // Everything an import reads and works out before a workbench takes it. Built by `load`,
  // which touches no workbench and so may run in a thread of its own.
  struct Loaded {
    std::optional<DocumentSession> session;
    core::SharedModel styles;
    std::optional<core::ContentReport> report;  // absent when it could not be made
    std::vector<core::FormattingCandidate> candidates;
    std::optional<formatting::VirtualModel> virtual_model;  // absent when it failed: made again when shown
    std::vector<core::Finding> findings;
    std::vector<std::string> article_labels;  // per paragraph: the article it stands in
    std::vector<std::uint32_t> ids;  // the candidates' positions in the order of their ids
    std::string import_error;  // the message of a refused file
    bool display_failed = false;

    bool ok() const { return session.has_value() && import_error.empty() && !display_failed; }
  };
  static Loaded load(const std::string& path, const nlohmann::ordered_json& style_options,
                     const nlohmann::ordered_json& enabled_rules);

  // A fresh analysis of the document, for `adopt_analysis`; reads the workbench only.
  struct Analysis {
    std::vector<core::FormattingCandidate> candidates;
    std::optional<formatting::VirtualModel> virtual_model;
  };
  Analysis analyze(const nlohmann::ordered_json& style_options, const nlohmann::ordered_json& enabled_rules) const;

  // How a re-analysis treated the choices made before it.
  struct Reanalysis {
    std::size_t changed_before = 0;  // proposals whose on/off the user had changed
    std::size_t kept = 0;            // of those, carried to the same proposal of the new analysis
  };

  // Takes an import that succeeded (`loaded.ok()`); the earlier document, its choices and
  // their history are dropped. Returns the virtual model the load made, if any.
  std::optional<formatting::VirtualModel> take(Loaded&& loaded);
  // Replaces the candidates with those of a new analysis, keeping each choice where the same
  // proposal exists. The returned model is absent when a kept choice makes the load's model wrong.
  Reanalysis adopt_analysis(Analysis&& analysis, std::optional<formatting::VirtualModel>* model = nullptr);
  Reanalysis reanalyze(const nlohmann::ordered_json& style_options, const nlohmann::ordered_json& enabled_rules);
  void clear();

  bool has_document() const { return session_.has_value(); }
  const DocumentSession& session() const { return *session_; }
  const ImportedDocument& imported() const { return session_->imported(); }
  const std::vector<core::ParagraphStyle>& original_styles() const { return styles_.get(); }
  // The same model for the page that draws it, shared rather than copied.
  const core::SharedModel& shared_original_styles() const { return styles_; }
  const std::optional<core::ContentReport>& content_report() const { return report_; }
  const std::vector<core::FormattingCandidate>& candidates() const { return candidates_; }
  // For each paragraph, the article it stands in (「第3条（秘密保持）」, "" before the first).
  const std::vector<std::string>& article_labels() const { return articles_; }
  // Position of the candidate with that id; nullopt when there is none.
  std::optional<std::size_t> find(const std::string& id) const;
  std::vector<std::size_t> positions_of_kind(core::CandidateType type) const;
  // Whether any of these candidates is protected and not yet confirmed.
  bool any_locked(const std::vector<std::size_t>& positions) const;

  // Switches one candidate. A locked one switches on only with `unlock` (the user confirmed)
  // and otherwise stays as it is. Returns whether anything changed.
  bool toggle(std::size_t position, bool unlock);
  // Sets several candidates at once, as one step of the history. Locked ones are switched on
  // only with `unlock`; the rest of them stay as they are. Returns the positions changed.
  std::vector<std::size_t> set_enabled(const std::vector<std::size_t>& positions, bool enabled, bool unlock);

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  // Reverses (or repeats) the last step; returns the positions it changed.
  std::vector<std::size_t> undo();
  std::vector<std::size_t> redo();
  // Whether choices were changed since the import, the last save, or a re-analysis that had none.
  bool has_unsaved_choices() const;

  // The copies; the choices count as saved once a copy was written. Fail as the session does.
  formatting::FormattingResult save_plain(const std::string& output_dir, const nlohmann::ordered_json& style_options);
  formatting::TrackedResult save_tracked(const std::string& output_dir, const formatting::RevisionStamp& stamp);
  // The change list of a save.
  std::vector<ChangeRow> report(const formatting::TrackedResult& outcome) const;
  // Each paragraph's number in reading order and the article it stands in, for the change list.
  ParagraphPlaces paragraph_places() const;
  // Each candidate's edits on the source, which the change list's 変更後 values are read from.
  formatting::CandidatePlans candidate_plans() const;

 private:
  struct State {
    bool enabled = true;
    bool unlocked = false;
    bool operator==(const State&) const = default;
  };
  struct Step {
    std::vector<std::size_t> positions;
    std::vector<State> before;
    std::vector<State> after;
  };
  static State state_of(const core::FormattingCandidate& c) { return {c.enabled, c.unlocked}; }
  void set_state(std::size_t position, State state);
  void push(Step step);
  void mark_saved();
  void reset_history(bool unsaved);

  std::optional<DocumentSession> session_;
  core::SharedModel styles_;
  std::optional<core::ContentReport> report_;
  std::vector<std::string> articles_;
  std::vector<core::FormattingCandidate> candidates_;
  // The candidates' positions in the order of their ids (equal ids in list order): a long
  // contract has hundreds of thousands, and a hash map of their ids took megabytes.
  std::vector<std::uint32_t> by_id_;
  // Each candidate's state as its analysis made it: a choice is what differs from it.
  std::vector<State> initial_;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  // Depth of the undo list at the last saved point; npos when that point cannot come back.
  std::size_t saved_depth_ = 0;
  bool unsaved_before_history_ = false;
};

}  // namespace pactline::services
