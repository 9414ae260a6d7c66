#include "cli/candidate_json.h"

namespace pactline::cli {

nlohmann::ordered_json to_json(const core::FormattingCandidate& c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = c.id;
  j["candidate_type"] = std::string(core::to_value(c.candidate_type));
  j["paragraph_index"] = c.paragraph_index;
  j["run_index"] = c.run_index;
  j["before_text"] = c.before_text.str();
  j["after_text"] = c.after_text.str();
  j["enabled"] = c.enabled;
  j["reason"] = c.reason.str();
  j["color"] = c.color();
  j["formatter_key"] = c.formatter_key();
  j["confidence"] = c.confidence;
  j["extra"] = core::extra_json(c);
  return j;
}

nlohmann::ordered_json to_json(const std::vector<core::FormattingCandidate>& candidates) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& c : candidates) list.push_back(to_json(c));
  return list;
}

}  // namespace pactline::cli
