#include "app/services/analyzers/font_analyzer.h"

#include <algorithm>

#include "app/services/analyzers/style_options.h"

namespace pactline::analyzers {

std::optional<std::string> FontAnalyzer::_effective_font_name(const docx::Run& run) {
  return run.effective_font_name();
}

namespace {

// The records hold each name once, so a name is told by its address: no string is hashed
// or compared per run.
const std::string* majority_name(const ParagraphRecords& records) {
  std::vector<std::pair<const std::string*, int>> counts;  // in order of first occurrence; a handful
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) {
      if (!r.font_name) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == r.font_name; });
      if (it == counts.end()) it = counts.insert(counts.end(), {r.font_name, 0});
      ++it->second;
    }
  }
  if (counts.empty()) return nullptr;
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    if (counts[i].second > counts[best].second) best = i;
  }
  return counts[best].first;
}

std::optional<std::string> majority_font(const ParagraphRecords& records) {
  const std::string* name = majority_name(records);
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

}  // namespace

std::optional<std::string> FontAnalyzer::_determine_target(const docx::WordDocument& document,
                                                           const std::string& /*policy*/) {
  return majority_font(ParagraphRecords(document));
}

std::vector<core::FormattingCandidate> FontAnalyzer::analyze(const docx::WordDocument& document,
                                                             const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void FontAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                  Findings& out) const {
  (void)style_options;  // every "font_policy" votes alike
  const std::string* target = majority_name(records);
  if (!target) return;
  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  std::size_t count = 0;
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) count += r.font_name && r.font_name != target;
  }
  out.settle(count);
  const core::SharedText target_name(*target);
  struct NameTexts {
    const std::string* name;
    core::FontUnifyData data;
    core::SharedText reason;
  };
  std::vector<NameTexts> by_name;  // each name's texts, made once; a contract names a handful
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const auto& runs = records[pi].runs;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
      const std::string* name = runs[ri].font_name;
      if (!name || name == target) continue;
      auto it = std::find_if(by_name.begin(), by_name.end(), [&](const NameTexts& n) { return n.name == name; });
      if (it == by_name.end()) {
        it = by_name.insert(by_name.end(), {name, core::FontUnifyData{target_name, core::SharedText(*name)},
                                            core::SharedText(*name + " → " + *target + " に統一")});
      }
      const core::SharedText text = records[pi].run_text(ri);
      core::FormattingCandidate c("font:" + std::to_string(pi) + ":" + std::to_string(ri), CANDIDATE_TYPE,
                                  static_cast<int>(pi), static_cast<int>(ri), text, text);
      c.reason = it->reason;
      c.data = it->data;
      out.push_back(std::move(c));
    }
  }
}

}  // namespace pactline::analyzers
