#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/core/candidate_data.h"
#include "app/core/candidate_kinds.h"

// The record of one proposed change.
namespace pactline::core {

struct FormattingCandidate {
  // Fills `color` and `formatter_key` from the kind.
  FormattingCandidate(std::string id, CandidateType candidate_type, int paragraph_index, int run_index,
                      std::string before_text, std::string after_text);

  std::string id;
  CandidateType candidate_type;
  int paragraph_index;  // -1: the whole document
  int run_index;        // -1: the whole paragraph
  std::string before_text;
  std::string after_text;
  bool enabled = true;
  std::string reason;
  std::string color;
  std::string formatter_key;
  double confidence = 1.0;
  CandidateData data;
  // Set by the user's confirmation of a protected record; stays true for the record's life.
  bool unlocked = false;

  std::string_view label() const { return label_of(candidate_type); }
  bool is_document_level() const { return paragraph_index < 0; }

  template <typename T>
  const T* data_as() const {
    return std::get_if<T>(&data);
  }

  // The values the formatters and the display model act on, with their fallbacks.
  std::string_view target_font() const;                // "" when none: nothing changes
  double target_pt() const;                            // 10.5
  double target_line_spacing() const;                  // 1.15
  std::int64_t target_indent_emu() const;              // 0
  const std::string* normalized_text() const;          // nullptr when none
  const std::string* merged_text() const;              // nullptr when none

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
};

CandidateSummary summarize(const std::vector<FormattingCandidate>& candidates);

}  // namespace pactline::core
