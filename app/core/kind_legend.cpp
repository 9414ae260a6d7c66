#include "app/core/kind_legend.h"

#include "app/core/candidate_kinds.h"

namespace pactline::core {

std::vector<LegendEntry> kind_legend() {
  std::vector<LegendEntry> out;
  for (const KindGroupColors& group : KIND_GROUPS) {
    std::string names;
    for (const CandidateKind& k : CANDIDATE_KINDS) {
      if (k.group != group.group || k.legend_name.empty()) continue;
      if (!names.empty()) names += '/';
      names += k.legend_name;
    }
    // A group of document-level kinds alone marks nothing on the pages.
    if (!names.empty()) out.push_back({"● " + names, group.marker_color});
  }
  out.push_back({"除外/保護", DISABLED_COLOR});
  return out;
}

}  // namespace pactline::core
