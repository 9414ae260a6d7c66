/*
 * Imports a document, holds the proposals of its analysis with the user's on/off choices, and
 * writes the copies. `load` gathers everything without touching an instance, and `take` moves it
 * in; from then on the candidates, the id index and the initial states must belong to the same
 * list. Switches go through `set_enabled`, which records one step for undo and redo, while
 * `adopt_analysis` swaps in a new list and carries choices over by `proposal_key`. Comparing the
 * undo depth with the depth at the last save tells whether choices are unsaved. Saves and change
 * lists need an imported document.
 */
#include "app/services/workbench.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "app/core/proposal_text.h"
#include "app/services/checks/contract_checker.h"
#include "app/utils/logger.h"

namespace pactline::services {

using core::CandidateType;
using core::FormattingCandidate;

// The \x1f between the parts keeps their borders apart: "ab" and "c" cannot give the same key as
// "a" and "bc". A new kind needs a case here, since without one it would be matched by its id
// alone.
std::string proposal_key(const FormattingCandidate& c) {
  // The id names the kind, the paragraph and the run; the rest is the value the proposal sets.
  std::string key = c.id + '\x1f';
  switch (c.candidate_type) {
    case CandidateType::FONT_UNIFY:
      key += c.target_font();
      break;
    case CandidateType::FONT_SIZE_UNIFY:
      key += std::to_string(c.target_pt());
      break;
    case CandidateType::LINE_SPACING:
      key += std::to_string(c.target_line_spacing());
      break;
    case CandidateType::INDENT_FIX:
      key += std::to_string(c.target_indent_emu());
      break;
    case CandidateType::REMOVE_EXTRA_BREAK:
    case CandidateType::NORMALIZE_SPACE:
    case CandidateType::MARGIN_FIX:
      // Both the new text and the reason must match, so a proposal whose reason reads differently
      // after a re-analysis loses the user's choice.
      key += c.after_text.view();
      key += '\x1f';
      key += c.reason.view();
      break;
    case CandidateType::ARTICLE_HEADER:
    case CandidateType::REMOVE_EMPTY_PARAGRAPH:
      break;
  }
  return key;
}

namespace {

// Positions are sorted, not the candidates themselves: ids c, a, b give 1, 2, 0. The result is
// valid for this list only and must be replaced together with it. Positions are stored in 32 bits,
// hence the limit on the size.
std::vector<std::uint32_t> id_order(const std::vector<FormattingCandidate>& list) {
  if (list.size() > UINT32_MAX) throw std::length_error("too many candidates");
  std::vector<std::uint32_t> order(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return list[a].id < list[b].id; });
  return order;
}

}  // namespace

// A refused file comes back with `import_error` set, a failed display model with `display_failed`,
// and in both cases the later steps are skipped. Failures of the analysis or the contract checks
// are not caught here and reach the caller.
Workbench::Loaded Workbench::load(const std::string& path, const nlohmann::ordered_json& style_options,
                                  const nlohmann::ordered_json& enabled_rules) {
  Loaded out;
  try {
    out.session.emplace(DocumentSession::open(path));
  } catch (const ImportError_& e) {
    out.import_error = e.what();
    return out;
  }
  const docx::WordDocument& document = out.session->document();
  try {
    out.styles = core::extract_display_model(document);
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on; the handler below would otherwise turn it into a
    // document that cannot be displayed.
    throw;
  } catch (const std::exception& e) {
    logging::log_error_with_details(std::string("display_model 抽出失敗: ") + e.what(), e);
    out.display_failed = true;
    return out;
  }
  try {
    out.report = core::build_content_report(document);
  } catch (const std::exception& e) {
    // Without the report the document is still shown; only the notes are missing.
    logging::log_error_with_details("content report failed", e);
  }
  out.candidates = out.session->analyze(style_options, enabled_rules);
  out.findings = checks::check_contract(document);
  out.article_labels = core::article_labels(out.styles.get());
  out.ids = id_order(out.candidates);
  try {
    out.virtual_model.emplace(document, out.candidates, out.styles);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    logging::log_error_with_details("virtual model failed", e);  // made again when shown
  }
  return out;
}

Workbench::Analysis Workbench::analyze(const nlohmann::ordered_json& style_options,
                                       const nlohmann::ordered_json& enabled_rules) const {
  Analysis out;
  if (!session_) return out;
  out.candidates = session_->analyze(style_options, enabled_rules);
  try {
    out.virtual_model.emplace(session_->document(), out.candidates, styles_);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    logging::log_error_with_details("virtual model failed", e);
  }
  return out;
}

// The history is emptied because its steps hold positions in the previous list. Labels or ids
// whose count does not fit the paragraphs or candidates are worked out again here.
std::optional<formatting::VirtualModel> Workbench::take(Loaded&& loaded) {
  session_ = std::move(loaded.session);
  styles_ = std::move(loaded.styles);
  report_ = std::move(loaded.report);
  articles_ = std::move(loaded.article_labels);
  if (articles_.size() != styles_.size()) articles_ = core::article_labels(styles_.get());
  candidates_ = std::move(loaded.candidates);
  by_id_ = std::move(loaded.ids);
  if (by_id_.size() != candidates_.size()) by_id_ = id_order(candidates_);
  initial_.clear();
  initial_.reserve(candidates_.size());
  for (const core::FormattingCandidate& c : candidates_) initial_.push_back(state_of(c));
  reset_history(false);
  return std::move(loaded.virtual_model);
}

// Works in two passes: the switched choices of the old list are collected by key, then each new
// proposal looks itself up among them. The first pass must finish before the old list is
// overwritten. If 3 proposals with different keys were switched and 2 of them recur once,
// `changed_before` is 3 and `kept` is 2.
Workbench::Reanalysis Workbench::adopt_analysis(Analysis&& analysis, std::optional<formatting::VirtualModel>* model) {
  Reanalysis out;
  std::unordered_map<std::string, State> chosen;
  for (std::size_t k = 0; k < candidates_.size(); ++k) {
    const State now = state_of(candidates_[k]);
    // A proposal switched off and on again equals its initial state and is not carried as a
    // choice.
    if (now == initial_[k]) continue;
    chosen.emplace(proposal_key(candidates_[k]), now);
  }
  out.changed_before = chosen.size();
  // Asked before the history is reset below, which would wipe the answer.
  const bool was_unsaved = has_unsaved_choices();
  candidates_ = std::move(analysis.candidates);
  by_id_ = id_order(candidates_);
  initial_.clear();
  initial_.reserve(candidates_.size());
  for (std::size_t k = 0; k < candidates_.size(); ++k) {
    FormattingCandidate& c = candidates_[k];
    // Recorded before a carried choice is applied, so that the choice still differs from the
    // initial state and is found again at the next re-analysis.
    initial_.push_back(state_of(c));
    if (chosen.empty()) continue;
    const auto it = chosen.find(proposal_key(c));
    if (it == chosen.end()) continue;
    c.enabled = it->second.enabled;
    c.unlocked = it->second.unlocked;
    ++out.kept;
  }
  // The history names positions of the old list; it cannot be replayed on the new one.
  reset_history(was_unsaved && out.kept > 0);
  if (model) {
    if (out.kept == 0) {
      *model = std::move(analysis.virtual_model);
    } else {
      // The analysis built its model before the choices were put back, so it would show the wrong
      // states; the caller has to make a new one.
      model->reset();
    }
  }
  return out;
}

Workbench::Reanalysis Workbench::reanalyze(const nlohmann::ordered_json& style_options,
                                           const nlohmann::ordered_json& enabled_rules) {
  return adopt_analysis(analyze(style_options, enabled_rules));
}

void Workbench::clear() {
  session_.reset();
  styles_.clear();
  report_.reset();
  articles_.clear();
  candidates_.clear();
  by_id_.clear();
  initial_.clear();
  reset_history(false);
}

std::optional<std::size_t> Workbench::find(const std::string& id) const {
  const auto it = std::lower_bound(by_id_.begin(), by_id_.end(), id,
                                   [&](std::uint32_t k, const std::string& wanted) { return candidates_[k].id < wanted; });
  // The search stops at the first id not less than the wanted one, which may be a different id or
  // the end of the index.
  if (it == by_id_.end() || candidates_[*it].id != id) return std::nullopt;
  return *it;
}

std::vector<std::size_t> Workbench::positions_of_kind(CandidateType type) const {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < candidates_.size(); ++k) {
    if (candidates_[k].candidate_type == type) out.push_back(k);
  }
  return out;
}

// Positions beyond the end of the list count as not locked.
bool Workbench::any_locked(const std::vector<std::size_t>& positions) const {
  return std::any_of(positions.begin(), positions.end(),
                     [&](std::size_t k) { return k < candidates_.size() && candidates_[k].is_locked(); });
}

// A locked candidate always asks to be switched on, so without `unlock` the request changes
// nothing and the result is false.
bool Workbench::toggle(std::size_t position, bool unlock) {
  if (position >= candidates_.size()) return false;
  const FormattingCandidate& c = candidates_[position];
  return !set_enabled({position}, c.is_locked() || !c.enabled, unlock).empty();
}

// The new states are worked out first and applied together afterwards. Positions out of range or
// given twice are dropped: {2, 2, 9} on a list of 5 yields at most one entry, for 2.
std::vector<std::size_t> Workbench::set_enabled(const std::vector<std::size_t>& positions, bool enabled, bool unlock) {
  Step step;
  std::unordered_set<std::size_t> seen;
  for (std::size_t k : positions) {
    if (k >= candidates_.size() || !seen.insert(k).second) continue;
    const FormattingCandidate& c = candidates_[k];
    State next = state_of(c);
    if (c.is_locked()) {
      // A protected proposal is excluded already; it is included only once the user confirmed.
      if (!enabled || !unlock) continue;
      next = {true, true};
    } else {
      // The unlocked flag is left as it is: a confirmed proposal switched off goes from {true,
      // true} to {false, true}.
      next.enabled = enabled;
    }
    if (next == state_of(c)) continue;
    step.positions.push_back(k);
    step.before.push_back(state_of(c));
    step.after.push_back(next);
  }
  for (std::size_t i = 0; i < step.positions.size(); ++i) set_state(step.positions[i], step.after[i]);
  std::vector<std::size_t> changed = step.positions;
  // A call that changes nothing records no step, so undo always has something to reverse and the
  // redo list survives.
  if (!changed.empty()) push(std::move(step));
  return changed;
}

void Workbench::set_state(std::size_t position, State state) {
  candidates_[position].enabled = state.enabled;
  candidates_[position].unlocked = state.unlocked;
}

void Workbench::push(Step step) {
  // With a save at depth 3 and an undo back to 1, a new step discards the way forward to the saved
  // state. Depth 3 could be reached again, but with other steps, so it must no longer count as
  // saved.
  if (saved_depth_ != std::string::npos && saved_depth_ > undo_.size()) saved_depth_ = std::string::npos;
  undo_.push_back(std::move(step));
  redo_.clear();
}

// A step holds each position once, so its states can be restored in any order. The positions are
// copied before the step moves to the redo list.
std::vector<std::size_t> Workbench::undo() {
  if (undo_.empty()) return {};
  Step step = std::move(undo_.back());
  undo_.pop_back();
  for (std::size_t i = 0; i < step.positions.size(); ++i) set_state(step.positions[i], step.before[i]);
  std::vector<std::size_t> changed = step.positions;
  redo_.push_back(std::move(step));
  return changed;
}

std::vector<std::size_t> Workbench::redo() {
  if (redo_.empty()) return {};
  Step step = std::move(redo_.back());
  redo_.pop_back();
  for (std::size_t i = 0; i < step.positions.size(); ++i) set_state(step.positions[i], step.after[i]);
  std::vector<std::size_t> changed = step.positions;
  undo_.push_back(std::move(step));
  return changed;
}

bool Workbench::has_unsaved_choices() const {
  if (saved_depth_ == std::string::npos) return true;
  if (undo_.size() != saved_depth_) return true;
  // Covers choices carried over by a re-analysis: the history is then empty and both depths are 0,
  // yet those choices were never saved.
  return unsaved_before_history_ && saved_depth_ == 0;
}

void Workbench::mark_saved() {
  saved_depth_ = undo_.size();
  unsaved_before_history_ = false;
}

void Workbench::reset_history(bool unsaved) {
  undo_.clear();
  redo_.clear();
  saved_depth_ = 0;
  unsaved_before_history_ = unsaved;
}

formatting::FormattingResult Workbench::save_plain(const std::string& output_dir,
                                                   const nlohmann::ordered_json& style_options) {
  formatting::FormattingResult result = session_->format(output_dir, candidates_, style_options);
  // Reached only when the copy was written; if `format` throws, the choices stay unsaved.
  mark_saved();
  return result;
}

formatting::TrackedResult Workbench::save_tracked(const std::string& output_dir,
                                                  const formatting::RevisionStamp& stamp) {
  formatting::TrackedResult result = session_->format_tracked(output_dir, candidates_, stamp);
  // The choices count as saved even when the result lists skipped candidates.
  mark_saved();
  return result;
}

// Joins the outcome's ids with the candidates held now, so call it before another import or
// analysis replaces the list.
std::vector<ChangeRow> Workbench::report(const formatting::TrackedResult& outcome) const {
  const ParagraphPlaces places = paragraph_places();
  return change_rows(candidates_, candidate_plans(), outcome.result.applied_ids, outcome.skipped, outcome.revision_ids, &places);
}

formatting::CandidatePlans Workbench::candidate_plans() const {
  return formatting::plan_each(session_->document(), candidates_);
}

// The `services::` is needed because this method's own name hides the free function.
ParagraphPlaces Workbench::paragraph_places() const { return services::paragraph_places(session_->document()); }

}  // namespace pactline::services
