#include "app/services/analyzers/indent_analyzer.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/utils/text.h"

namespace pactline::analyzers {

namespace {

// The level whose paragraphs share one indent: "" for the body text and 項 (「２　」) of the
// articles; for the other numbered lines their kind, marker family and the stops and brackets
// of their marker, since a document writes each level of its lists alike (「1.」 for 号 beside
// 「２　」 for 項, 「（１）」 for 号 beside 「ア　」 for sub-items). Absent for what keeps an
// indent of its own: headings, divisions, captions, the title, dates, signature lines, 記 and 以上.
std::optional<std::string> level_of(const core::LineStructure& line, std::string_view text) {
  if (line.kind == core::LineKind::BODY) return std::string();
  if (line.kind != core::LineKind::CLAUSE && line.kind != core::LineKind::ITEM) return std::nullopt;
  if (line.kind == core::LineKind::CLAUSE && line.marker_blank) return std::string();
  std::string key = {line.kind == core::LineKind::CLAUSE ? 'C' : 'I',
                     static_cast<char>('a' + static_cast<int>(line.marker))};
  const std::string_view marker = line.head_begin <= line.number_end && line.number_end <= text.size()
                                       ? text.substr(line.head_begin, line.number_end - line.head_begin)
                                       : std::string_view();
  for (std::size_t i = 0; i < marker.size();) {
    const auto b = static_cast<unsigned char>(marker[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string_view ch = marker.substr(i, len);
    // Stops and brackets, half- and full-width: （ ） ． 、
    if ((len == 1 && std::ispunct(b)) || ch == "\uFF08" || ch == "\uFF09" || ch == "\uFF0E" || ch == "\u3001") {
      key += ch;
    }
    i += len;
  }
  return key;
}

// Centred and right-aligned lines (a date, a law number, a closing 以上) are placed by their
// alignment; their indent is not the body's.
bool aligned_apart(const docx::Paragraph& p) {
  const auto jc = p.alignment();
  return jc && (*jc == "center" || *jc == "right" || *jc == "end");
}

}  // namespace

std::vector<core::FormattingCandidate> IndentAnalyzer::analyze(const docx::WordDocument& document,
                                                               const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void IndentAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                    Findings& out) const {
  if (!style_options.usable("indent_policy") || style_options.indent_policy != config::MAJORITY_POLICY) return;

  const core::DocumentStructure& structure = records.structure();
  struct Voter {
    std::size_t index;
    std::int64_t indent;
    const std::string* level;
  };
  std::set<std::string> levels;  // a handful per document
  std::vector<Voter> voters;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const std::optional<std::int64_t> indent = records[pi].left_indent_emu();
    if (!indent) continue;
    const std::string_view text = records[pi].text;
    if (text::is_blank(text)) continue;
    // Headings get no level: the structural reading tells them, pasted 「第 1 条」 included.
    const std::optional<std::string> level = level_of(structure[pi], text);
    if (!level || aligned_apart(records[pi].handle)) continue;
    voters.push_back({pi, *indent, &*levels.insert(*level).first});
  }
  if (voters.empty()) return;

  // Per level: each indent's count, and the level's target (the first value met wins a tie).
  std::map<std::pair<const std::string*, std::int64_t>, int> counts;
  for (const Voter& v : voters) ++counts[{v.level, v.indent}];
  std::map<const std::string*, std::int64_t> targets;
  for (const Voter& v : voters) {  // document order
    const auto [it, fresh] = targets.try_emplace(v.level, v.indent);
    if (!fresh && counts[{v.level, v.indent}] > counts[{v.level, it->second}]) it->second = v.indent;
  }

  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  std::size_t count = 0;
  for (const Voter& v : voters) count += v.indent != targets[v.level];
  out.settle(count);
  const core::SharedText reason("インデントを多数派値に揃える");
  for (const Voter& v : voters) {
    const std::int64_t target = targets[v.level];
    if (v.indent == target) continue;
    const core::SharedText& text = records[v.index].text;
    core::FormattingCandidate c("indent:" + std::to_string(v.index), CANDIDATE_TYPE, static_cast<int>(v.index), -1,
                                text, text);
    c.reason = reason;
    c.data = core::IndentData{target, v.indent};
    out.push_back(std::move(c));
  }
}

}  // namespace pactline::analyzers
