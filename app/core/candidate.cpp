/*
 * Gives typed access to the kind-specific data of a candidate, writes that data out as JSON and
 * counts candidates by kind. Each accessor asks data_as for the one data type it concerns and
 * falls back to a neutral value when the candidate holds another, so callers need not test the
 * kind first. extra_json passes a TreeWriter to write_extra, which drives it member by member.
 * summarize feeds a list through CandidateSummary::add.
 */
#include "app/core/candidate.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/core/candidate_extra.h"

namespace pactline::core {

FormattingCandidate::FormattingCandidate(std::string id_, CandidateType type, int paragraph_index_,
                                         int run_index_, SharedText before, SharedText after)
    : id(std::move(id_)),
      candidate_type(type),
      paragraph_index(paragraph_index_),
      run_index(run_index_),
      before_text(std::move(before)),
      after_text(std::move(after)) {}

// The four names go into one shared, immutable block, so the data itself holds a single pointer
// instead of four texts.
FontUnifyData::FontUnifyData(SharedText target_font, SharedText src_font, SharedText target_east_asia_font,
                             SharedText src_east_asia_font)
    : fonts_(std::make_shared<const Fonts>(Fonts{std::move(target_font), std::move(src_font),
                                                 std::move(target_east_asia_font), std::move(src_east_asia_font)})) {}

const FontUnifyData::Fonts& FontUnifyData::fonts() const {
  // Stands in when no block was set. It is static because the function returns a reference that
  // must outlive the call.
  static const Fonts none{};
  return fonts_ ? *fonts_ : none;
}

std::string_view FormattingCandidate::target_font() const {
  const auto* d = data_as<FontUnifyData>();
  return d ? d->target_font().view() : std::string_view();
}

std::string_view FormattingCandidate::target_east_asia_font() const {
  const auto* d = data_as<FontUnifyData>();
  return d ? d->target_east_asia_font().view() : std::string_view();
}

double FormattingCandidate::target_pt() const {
  const auto* d = data_as<FontSizeData>();
  // The fallback is read from a default-constructed FontSizeData, so the default is stated only
  // there.
  return d ? d->target_pt : FontSizeData{}.target_pt;
}

double FormattingCandidate::target_line_spacing() const {
  const auto* d = data_as<LineSpacingData>();
  return d ? d->target : LineSpacingData{}.target;
}

std::int64_t FormattingCandidate::target_indent_emu() const {
  const auto* d = data_as<IndentData>();
  return d ? d->target_emu : IndentData{}.target_emu;
}

const SharedText* FormattingCandidate::normalized_text() const {
  const auto* d = data_as<SpaceData>();
  // Points into this candidate's own data, so it is valid only until that data is replaced or the
  // candidate goes away. Null means another kind of data, which differs from a normalized text
  // that is empty.
  return d ? &d->normalized : nullptr;
}

const SharedText* FormattingCandidate::merged_text() const {
  const auto* d = data_as<BreakData>();
  return d ? &d->merged_text : nullptr;
}

bool FormattingCandidate::is_protected() const {
  const auto* d = data_as<SpaceData>();
  return d && d->is_protected;
}

std::vector<std::string> FormattingCandidate::protection_reasons() const {
  const auto* d = data_as<SpaceData>();
  if (!d) return {};
  // The single reason counts only when the list is empty; with both present, the list alone is
  // returned.
  if (d->protection_reasons.empty() && d->protection_reason) return {*d->protection_reason};
  return d->protection_reasons;
}

namespace {

using Json = nlohmann::ordered_json;

// Writes the members into a tree, each object below the one open before it.
class TreeWriter {
 public:
  // The stack begins with the root, which must outlive the writer. Each end_object must match a
  // begin_object, since popping the root would leave top() without a target.
  explicit TreeWriter(Json& root) : open_{&root} {}
  void text(const char* key, std::string_view value) { top()[key] = value; }
  void number(const char* key, double value) { top()[key] = value; }
  void integer(const char* key, std::int64_t value) { top()[key] = value; }
  void count(const char* key, std::size_t value) { top()[key] = value; }
  void optional_integer(const char* key, const std::optional<std::int64_t>& value) {
    // A missing value is written as null, so the key is still present in the output.
    top()[key] = value ? Json(*value) : Json(nullptr);
  }
  void flag(const char* key, bool value) { top()[key] = value; }
  void optional_text(const char* key, const std::optional<std::string>& value) {
    top()[key] = value ? Json(*value) : Json(nullptr);
  }
  void texts(const char* key, const std::vector<std::string>& values) { top()[key] = values; }
  void begin_object(const char* key) {
    Json& inner = top()[key];
    inner = Json::object();
    // ordered_json keeps members in a vector, so adding a sibling could move `inner`. The pointer
    // holds because all writes go to the innermost object until end_object, leaving the parent
    // untouched meanwhile.
    open_.push_back(&inner);
  }
  void end_object() { open_.pop_back(); }

 private:
  Json& top() { return *open_.back(); }
  std::vector<Json*> open_;
};

}  // namespace

nlohmann::ordered_json extra_json(const FormattingCandidate& c) {
  Json out = Json::object();
  TreeWriter writer(out);
  write_extra(c.data, writer);
  // Added after the kind's own members and only when true; a candidate that was never unlocked has
  // no such key from here.
  if (c.unlocked) out["unlocked"] = true;
  return out;
}

void CandidateSummary::add(const FormattingCandidate& c) {
  ++total;
  // A linear search over a small list keeps kinds in order of first occurrence: candidates of
  // kinds A, B, A give A with 2, then B with 1.
  auto it = std::find_if(per_type.begin(), per_type.end(), [&](const auto& entry) { return entry.first == c.candidate_type; });
  if (it == per_type.end()) {
    per_type.emplace_back(c.candidate_type, TypeCount{});
    // emplace_back may reallocate and invalidate `it`, so it is taken again from the new last
    // entry.
    it = std::prev(per_type.end());
  }
  ++it->second.total;
  if (c.enabled) {
    ++enabled;
    ++it->second.enabled;
  } else {
    ++disabled;
  }
}

CandidateSummary summarize(const std::vector<FormattingCandidate>& candidates) {
  CandidateSummary s;
  for (const auto& c : candidates) s.add(c);
  return s;
}

}  // namespace pactline::core
