#include "app/services/analyzers/font_size_analyzer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "app/utils/text.h"

namespace pactline::analyzers {

namespace {

bool is_heading(const core::LineStructure& line) {
  switch (line.kind) {
    case core::LineKind::TITLE:
    case core::LineKind::DIVISION:
    case core::LineKind::SUPPLEMENTARY:
    case core::LineKind::CAPTION:
    case core::LineKind::APPENDIX: return true;
    case core::LineKind::ARTICLE: return !line.inline_body;
    default: return false;
  }
}

// The text whose size tells the body's: an article heading with its first clause is left
// out, since a heading may be retyped in a size of its own while its clause was not.
bool is_body(const core::LineStructure& line) {
  return line.kind == core::LineKind::BODY || line.kind == core::LineKind::CLAUSE ||
         line.kind == core::LineKind::ITEM;
}

// The size a paragraph's text is set in: that of its first run with visible text and a
// size of its own; absent when that run takes the size of its style.
struct ParagraphSize {
  bool known = false;  // false: no such run
  std::optional<std::int64_t> emu;
  bool operator==(const ParagraphSize&) const = default;
};

ParagraphSize size_of(const ParagraphRecord& p) {
  for (std::size_t ri = 0; ri < p.runs.size(); ++ri) {
    if (!text::is_blank(p.run_text(ri).view())) return {true, p.runs[ri].size_emu};
  }
  return {};
}

// Headings alike share a size: the title, each level of divisions (附則 with the chapters),
// captions, appendix headings and article headings.
int heading_group(const core::LineStructure& line) {
  switch (line.kind) {
    case core::LineKind::TITLE: return 0;
    case core::LineKind::DIVISION: return 1 + line.level;
    case core::LineKind::SUPPLEMENTARY: return 2;
    case core::LineKind::CAPTION: return 5;
    case core::LineKind::APPENDIX: return 6;
    default: return 7;
  }
}

// Which paragraphs keep their size: the title, divisions and headings set in a size of their
// own, one that the body text they head does not share (a 14 pt title, 12 pt chapters) and
// that the headings of their kind share. A heading in the size of the text after it (a
// stretch pasted in at 11 pt, headings and all), or apart from its kind, is unified with the
// body. The next two body paragraphs tell, so that one body paragraph set apart in another
// size does not decide; after the last one, the body before. A heading set in the target size
// has no size of its own to keep: its stray runs (「第１１１条」 at 10.5 pt, its title at 11 pt)
// are unified like the body's.
std::vector<bool> own_sizes(const ParagraphRecords& records, const core::DocumentStructure& structure,
                            std::int64_t target_emu) {
  const std::size_t n = records.size();
  std::vector<bool> keep(n, false);
  // The size most headings of each group are set in; ties to the one met first.
  constexpr int GROUPS = 8;
  std::array<std::vector<std::pair<ParagraphSize, int>>, GROUPS> counts;  // a few sizes per group
  // Headings after the last body paragraph (the captions of a closing 附則) go by the body before.
  ParagraphSize last;
  std::size_t last_body = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_heading(structure[i])) {
      const ParagraphSize own = size_of(records[i]);
      if (!own.known) continue;
      auto& group = counts[static_cast<std::size_t>(heading_group(structure[i]))];
      auto it = std::find_if(group.begin(), group.end(), [&](const auto& c) { return c.first == own; });
      if (it == group.end()) it = group.insert(group.end(), {own, 0});
      ++it->second;
    } else if (is_body(structure[i])) {
      const ParagraphSize own = size_of(records[i]);
      if (own.known) {
        last = own;
        last_body = i;
      }
    }
  }
  std::array<ParagraphSize, GROUPS> usual;
  for (int g = 0; g < GROUPS; ++g) {
    const auto& group = counts[static_cast<std::size_t>(g)];
    const auto best = std::max_element(group.begin(), group.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best != group.end()) usual[static_cast<std::size_t>(g)] = best->first;
  }
  ParagraphSize next;   // the size of the nearest body paragraph after, and of the one after it
  ParagraphSize after;
  for (std::size_t i = n; i-- > 0;) {
    if (is_heading(structure[i])) {
      const ParagraphSize own = size_of(records[i]);
      const bool body_sized = next.known ? next == own && (!after.known || after == own)
                                         : last_body < i && last == own;
      keep[i] = own.known && own.emu != target_emu && !body_sized &&
                usual[static_cast<std::size_t>(heading_group(structure[i]))] == own;
    } else if (is_body(structure[i])) {
      const ParagraphSize own = size_of(records[i]);
      if (own.known) {
        after = next;
        next = own;
      }
    }
  }
  return keep;
}

}  // namespace

std::vector<core::FormattingCandidate> FontSizeAnalyzer::analyze(const docx::WordDocument& document,
                                                                 const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void FontSizeAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                      Findings& out) const {
  // No number, or a size Word refuses: no target, and the reading of the options says why.
  if (!style_options.usable("font_size")) return;
  const double target_pt = style_options.font_size;
  const double target_emu_real = std::trunc(target_pt * docx::EMU_PER_POINT);
  const auto target_emu = static_cast<std::int64_t>(target_emu_real);

  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  const std::vector<bool> keep = own_sizes(records, records.structure(), target_emu);
  std::size_t count = 0;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    if (keep[pi]) continue;
    for (const RunRecord& r : records[pi].runs) count += r.size_emu && *r.size_emu != target_emu;
  }
  out.settle(count);
  std::unordered_map<std::int64_t, core::SharedText> reasons;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    if (keep[pi]) continue;
    const auto& runs = records[pi].runs;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
      const auto& size = runs[ri].size_emu;
      if (!size || *size == target_emu) continue;
      const double src_pt = static_cast<double>(*size) / docx::EMU_PER_POINT;
      const core::SharedText text = records[pi].run_text(ri);
      core::FormattingCandidate c("size:" + std::to_string(pi) + ":" + std::to_string(ri), CANDIDATE_TYPE,
                                  static_cast<int>(pi), static_cast<int>(ri), text, text);
      auto& shared = reasons[*size];  // a few sizes, each written once
      if (shared.empty()) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "%.1fpt → %.1fpt に統一", src_pt, target_pt);
        shared = reason;
      }
      c.reason = shared;
      c.data = core::FontSizeData{target_pt, src_pt};
      out.push_back(std::move(c));
    }
  }
}

}  // namespace pactline::analyzers
