#include "app/services/analyzers/font_analyzer.h"

#include <algorithm>
#include <utility>

#include "app/core/font_script.h"

namespace pactline::analyzers {

std::optional<std::string> FontAnalyzer::_effective_font_name(const docx::Run& run) {
  return run.effective_font_name();
}

namespace {

// The records hold each name once, so a name is told by its address: no string is hashed
// or compared per run. A contract names a handful, so lists searched in a line will do.
struct NameCount {
  const std::string* name;
  core::FontScript script;
  int votes = 0;
};

class FontVote {
 public:
  NameCount& entry(const std::string* name) {
    auto it = std::find_if(names_.begin(), names_.end(), [&](const NameCount& c) { return c.name == name; });
    if (it == names_.end()) it = names_.insert(names_.end(), {name, core::font_script(*name)});
    return *it;
  }
  // The name with the most votes among those `eligible` allows; ties to the one met first.
  const std::string* winner(bool (*eligible)(core::FontScript)) const {
    const NameCount* best = nullptr;
    for (const NameCount& c : names_) {
      if (c.votes > 0 && eligible(c.script) && (!best || c.votes > best->votes)) best = &c;
    }
    return best ? best->name : nullptr;
  }
  // The document's own copy of `name`, or null when no run names it.
  const std::string* find(std::string_view name) const {
    for (const NameCount& c : names_) {
      if (*c.name == name) return c.name;
    }
    return nullptr;
  }

 private:
  std::vector<NameCount> names_;  // in order of first occurrence
};

bool any_text_face(core::FontScript s) { return s != core::FontScript::SYMBOL; }
bool east_asian_face(core::FontScript s) { return s == core::FontScript::EAST_ASIAN; }

// A symbol face on either script marks a run whose code points only that face draws.
bool has_symbol_face(FontVote& latin, FontVote& east_asia, const RunRecord& r) {
  return (r.latin_font && latin.entry(r.latin_font).script == core::FontScript::SYMBOL) ||
         (r.east_asia_font && east_asia.entry(r.east_asia_font).script == core::FontScript::SYMBOL);
}

// The target of one script: the setting when it names a face fit for the script, else the
// face most runs name. A face no run names is held here.
class Target {
 public:
  Target() = default;
  explicit Target(const std::string* in_document) : in_document_(in_document) {}
  explicit Target(std::string own) : own_(std::move(own)) {}
  // Null when the script has no target.
  const std::string* name() const { return in_document_ ? in_document_ : own_ ? &*own_ : nullptr; }
  bool differs(const std::string* face) const {
    const std::string* target = name();
    return target && face && face != target && *face != *target;
  }

 private:
  const std::string* in_document_ = nullptr;  // the records' copy: told apart by address
  std::optional<std::string> own_;
};

Target target_of(const FontVote& vote, const std::string& setting, bool (*eligible)(core::FontScript)) {
  if (!setting.empty() && eligible(core::font_script(setting))) {
    const std::string* named = vote.find(setting);
    return named ? Target(named) : Target(setting);
  }
  return Target(vote.winner(eligible));
}

// The faces of every run, counted per script: every run that names a face votes once,
// whatever its length. Runs with a symbol face take no part.
void count_votes(const ParagraphRecords& records, FontVote& latin, FontVote& east_asia) {
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) {
      if (!r.latin_font && !r.east_asia_font) continue;
      if (has_symbol_face(latin, east_asia, r)) continue;
      if (r.latin_font) ++latin.entry(r.latin_font).votes;
      if (r.east_asia_font) ++east_asia.entry(r.east_asia_font).votes;
    }
  }
}

struct Targets {
  Target latin;
  Target east_asia;
};

Targets targets_of(const ParagraphRecords& records, const StyleOptions& style_options, FontVote& latin,
                   FontVote& east_asia) {
  count_votes(records, latin, east_asia);
  // A Latin face (Century) has no kana or kanji: only East Asian faces can be the East Asian target.
  return {target_of(latin, style_options.latin_font, any_text_face),
          target_of(east_asia, style_options.east_asia_font, east_asian_face)};
}

// "{name} → {target} に統一" when the run's change reads as one face; with the script named
// where the run keeps a face of each script and they change apart.
std::string reason_of(const std::string* latin_src, const std::string* latin_tgt, const std::string* ea_src,
                      const std::string* ea_tgt, bool has_latin, bool has_east_asia) {
  auto change = [](const std::string& src, const std::string& tgt) { return src + " → " + tgt; };
  if (latin_src && ea_src) {
    if (*latin_src == *ea_src && *latin_tgt == *ea_tgt) return change(*latin_src, *latin_tgt) + " に統一";
    return "和文 " + change(*ea_src, *ea_tgt) + "、欧文 " + change(*latin_src, *latin_tgt) + " に統一";
  }
  if (latin_src) return (has_east_asia ? "欧文 " : "") + change(*latin_src, *latin_tgt) + " に統一";
  return (has_latin ? "和文 " : "") + change(*ea_src, *ea_tgt) + " に統一";
}

}  // namespace

std::optional<std::string> FontAnalyzer::_determine_target(const docx::WordDocument& document,
                                                           const std::string& /*policy*/) {
  const ParagraphRecords records(document);
  FontVote latin;
  FontVote east_asia;
  const Targets targets = targets_of(records, StyleOptions(), latin, east_asia);
  const std::string* latin_target = targets.latin.name();
  return latin_target ? std::optional<std::string>(*latin_target) : std::nullopt;
}

std::vector<core::FormattingCandidate> FontAnalyzer::analyze(const docx::WordDocument& document,
                                                             const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void FontAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& style_options,
                                  Findings& out) const {
  // Every "font_policy" votes alike.
  for (const char* key : {"font_policy", "latin_font", "east_asia_font"}) {
    if (!style_options.usable(key)) return;
  }
  FontVote latin;
  FontVote east_asia;
  const Targets targets = targets_of(records, style_options, latin, east_asia);
  const std::string* latin_name = targets.latin.name();
  const std::string* ea_name = targets.east_asia.name();
  if (!latin_name && !ea_name) return;
  auto changes = [&](const RunRecord& r) {
    return (targets.latin.differs(r.latin_font) || targets.east_asia.differs(r.east_asia_font)) &&
           !has_symbol_face(latin, east_asia, r);
  };
  // Counted first: a growing list would be copied and held twice at its peak. Nothing
  // below fails but for want of memory.
  std::size_t count = 0;
  for (const ParagraphRecord& p : records) {
    for (const RunRecord& r : p.runs) count += changes(r);
  }
  out.settle(count);
  const core::SharedText no_face;
  const core::SharedText latin_target = latin_name ? core::SharedText(*latin_name) : no_face;
  const core::SharedText ea_target = ea_name ? core::SharedText(*ea_name) : no_face;
  struct ChangeTexts {
    const std::string* latin_src;  // null: the Latin face stays
    const std::string* ea_src;     // null: the East Asian face stays
    bool has_latin;
    bool has_east_asia;
    core::FontUnifyData data;
    core::SharedText reason;
  };
  std::vector<ChangeTexts> by_change;  // each change's texts, made once; a contract has a handful
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const auto& runs = records[pi].runs;
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
      const RunRecord& r = runs[ri];
      if (!changes(r)) continue;
      const core::SharedText text = records[pi].run_text(ri);
      // A private-use character (a bullet U+F0B7) is drawn by the face it was typed in only.
      if (core::has_private_use(text.view())) continue;
      const std::string* latin_src = targets.latin.differs(r.latin_font) ? r.latin_font : nullptr;
      const std::string* ea_src = targets.east_asia.differs(r.east_asia_font) ? r.east_asia_font : nullptr;
      const bool has_latin = r.latin_font != nullptr;
      const bool has_east_asia = r.east_asia_font != nullptr;
      auto it = std::find_if(by_change.begin(), by_change.end(), [&](const ChangeTexts& t) {
        return t.latin_src == latin_src && t.ea_src == ea_src && t.has_latin == has_latin &&
               t.has_east_asia == has_east_asia;
      });
      if (it == by_change.end()) {
        core::FontUnifyData data(latin_src ? latin_target : no_face,
                                 latin_src ? core::SharedText(*latin_src) : no_face, ea_src ? ea_target : no_face,
                                 ea_src ? core::SharedText(*ea_src) : no_face);
        const std::string reason = reason_of(latin_src, latin_name, ea_src, ea_name, has_latin, has_east_asia);
        it = by_change.insert(by_change.end(),
                              {latin_src, ea_src, has_latin, has_east_asia, std::move(data), core::SharedText(reason)});
      }
      core::FormattingCandidate c("font:" + std::to_string(pi) + ":" + std::to_string(ri), CANDIDATE_TYPE,
                                  static_cast<int>(pi), static_cast<int>(ri), text, text);
      c.reason = it->reason;
      c.data = it->data;
      out.push_back(std::move(c));
    }
  }
}

}  // namespace pactline::analyzers
