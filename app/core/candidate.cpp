#include "app/core/candidate.h"

#include <algorithm>

namespace pactline::core {

std::optional<CandidateType> candidate_type_from_value(std::string_view value) {
  for (CandidateType t : ALL_CANDIDATE_TYPES) {
    if (to_value(t) == value) return t;
  }
  return std::nullopt;
}

bool is_destructive(CandidateType t) {
  return std::find(DESTRUCTIVE_TYPES.begin(), DESTRUCTIVE_TYPES.end(), t) != DESTRUCTIVE_TYPES.end();
}

bool is_pdf_fix(CandidateType t) {
  return std::find(PDF_FIX_TYPES.begin(), PDF_FIX_TYPES.end(), t) != PDF_FIX_TYPES.end();
}

FormattingCandidate::FormattingCandidate(std::string id_, CandidateType type, int paragraph_index_,
                                         int run_index_, std::string before, std::string after)
    : id(std::move(id_)),
      candidate_type(type),
      paragraph_index(paragraph_index_),
      run_index(run_index_),
      before_text(std::move(before)),
      after_text(std::move(after)),
      color(CANDIDATE_COLORS[index_of(type)]),
      formatter_key(to_value(type)) {}

bool FormattingCandidate::extra_flag(const char* key) const {
  auto it = extra.find(key);
  return it != extra.end() && it->is_boolean() && it->get<bool>();
}

std::vector<std::string> FormattingCandidate::protection_reasons() const {
  std::vector<std::string> reasons;
  if (auto it = extra.find("protection_reasons"); it != extra.end() && it->is_array()) {
    for (const auto& r : *it) {
      if (r.is_string()) reasons.push_back(r.get<std::string>());
    }
  }
  if (reasons.empty()) {
    if (auto it = extra.find("protection_reason"); it != extra.end() && it->is_string()) {
      reasons.push_back(it->get<std::string>());
    }
  }
  return reasons;
}

CandidateSummary summarize(const std::vector<FormattingCandidate>& candidates) {
  CandidateSummary s;
  for (const auto& c : candidates) {
    ++s.total;
    auto it = std::find_if(s.per_type.begin(), s.per_type.end(),
                           [&](const auto& entry) { return entry.first == c.candidate_type; });
    if (it == s.per_type.end()) {
      s.per_type.emplace_back(c.candidate_type, TypeCount{});
      it = std::prev(s.per_type.end());
    }
    ++it->second.total;
    if (c.enabled) {
      ++s.enabled;
      ++it->second.enabled;
    }
  }
  s.disabled = s.total - s.enabled;
  return s;
}

}  // namespace pactline::core
