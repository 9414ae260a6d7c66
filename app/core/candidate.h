#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/core/candidate_data.h"
#include "app/core/candidate_kinds.h"
#include "app/core/shared_text.h"

// The record of one proposed change.
namespace pactline::core {

struct FormattingCandidate {
  FormattingCandidate(std::string id, CandidateType candidate_type, int paragraph_index, int run_index,
                      SharedText before_text, SharedText after_text);

  // The small fields side by side: a long contract holds hundreds of thousands of these.
  std::string id;
  CandidateType candidate_type;
  int paragraph_index;  // -1: the whole document
  int run_index;        // -1: the whole paragraph
  bool enabled = true;
  // Set by the user's confirmation of a protected record; stays true for the record's life.
  bool unlocked = false;
  // Usually the run's or paragraph's text, shared with the other candidates of that text.
  SharedText before_text;
  SharedText after_text;
  SharedText reason;  // a few distinct texts per list: analyzers hand out shared ones
  double confidence = 1.0;
  CandidateData data;

  std::string_view label() const { return label_of(candidate_type); }
  // The kind's colour and the key of its formatter.
  std::string_view color() const { return kind_of(candidate_type).color; }
  std::string_view formatter_key() const { return kind_of(candidate_type).value; }
  bool is_document_level() const { return paragraph_index < 0; }

  template <typename T>
  const T* data_as() const {
    if constexpr (std::is_same_v<T, SpaceData> || std::is_same_v<T, MarginData>) {
      const auto* boxed = std::get_if<Boxed<T>>(&data);
      return boxed ? &boxed->get() : nullptr;
    } else {
      return std::get_if<T>(&data);
    }
  }

  // The values the formatters and the display model act on, with their fallbacks.
  std::string_view target_font() const;                // the Latin face; "" when none: it stays
  std::string_view target_east_asia_font() const;      // the East Asian face; "" when none: it stays
  double target_pt() const;                            // DEFAULT_TARGET_PT
  double target_line_spacing() const;                  // DEFAULT_TARGET_LINE_SPACING
  std::int64_t target_indent_emu() const;              // 0
  const SharedText* normalized_text() const;          // nullptr when none
  const SharedText* merged_text() const;              // nullptr when none

  bool is_protected() const;
  // Protected and not yet confirmed by the user.
  bool is_locked() const { return is_protected() && !unlocked; }
  bool is_unlocked() const { return is_protected() && unlocked; }
  void unlock() { unlocked = true; }
  // `protection_reasons`, or `protection_reason` alone when the list is empty.
  std::vector<std::string> protection_reasons() const;
};

// The kind-specific data as the CLI writes it (the `extra` object), keys in their fixed order.
nlohmann::ordered_json extra_json(const FormattingCandidate& candidate);

struct TypeCount {
  int total = 0;
  int enabled = 0;
};

struct CandidateSummary {
  int total = 0;
  int enabled = 0;
  int disabled = 0;
  // Kinds in the order of their first occurrence.
  std::vector<std::pair<CandidateType, TypeCount>> per_type;

  // Counts one more candidate.
  void add(const FormattingCandidate& candidate);
};

CandidateSummary summarize(const std::vector<FormattingCandidate>& candidates);

}  // namespace pactline::core
