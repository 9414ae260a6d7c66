#include "app/docx/edits.h"

#include "app/docx/form_fields.h"
#include "app/utils/text.h"

namespace pactline::docx {

struct ScopedRunCache::State {
  const void* paragraph = nullptr;
  std::vector<Run> runs;
};

namespace {

using RunCache = ScopedRunCache::State;
thread_local RunCache* run_cache = nullptr;

// Every change of a run list clears the cache.
void forget_runs() {
  if (run_cache) *run_cache = RunCache{};
}

Run cached_run(const Paragraph& paragraph, std::size_t index) {
  if (!run_cache) {
    const std::vector<Run> runs = paragraph.runs();
    return index < runs.size() ? runs[index] : Run();
  }
  if (run_cache->paragraph != paragraph.node_id()) {
    run_cache->paragraph = paragraph.node_id();
    run_cache->runs = paragraph.runs();
  }
  return index < run_cache->runs.size() ? run_cache->runs[index] : Run();
}

// The texts of `runs` once the blanks that end them are trimmed, back to the first run with
// other text or with text in a text form field's result (whose blanks are the field's content).
std::vector<std::string> trimmed_tail(const std::vector<Run>& runs) {
  std::vector<std::string> texts;
  texts.reserve(runs.size());
  std::vector<char> in_form(runs.size());
  FormFieldTracker fields;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    in_form[i] = fields.step(runs[i]);
    texts.push_back(runs[i].text());
  }
  for (std::size_t i = runs.size(); i-- > 0;) {
    if (in_form[i]) break;
    texts[i] = std::string(text::trim_right(texts[i]));
    if (!texts[i].empty()) break;
  }
  return texts;
}

// Walks the leading runs of `back` the way the join trims them: `visit` gets each run with
// its text and the part of it the join keeps, and answers whether to go on; the walk ends at
// a text form field's result, whose blanks stay.
template <typename Visit>
void walk_back_head(const Paragraph& back, Visit visit) {
  FormFieldTracker fields;
  back.visit_text_runs([&](Run& r) {
    if (fields.step(r)) return false;
    const std::string t = r.text();
    return visit(r, t, text::trim_left(t));
  });
}

std::optional<std::string> removal_refusal(const WordDocument& document, std::size_t index) {
  if (index >= document.paragraph_count()) return "no such paragraph";
  // The file may have changed since the analysis: never delete a paragraph that holds content.
  if (!document.paragraph(index).is_removable_blank() || document.structure(index).numbered) {
    return "paragraph is not empty";
  }
  return std::nullopt;
}

std::optional<std::string> join_reason(JoinRefusal refusal) {
  switch (refusal) {
    case JoinRefusal::ENDS_SECTION: return "front ends a section";
    case JoinRefusal::NO_NEXT: return "no next paragraph";
    case JoinRefusal::NOT_ADJACENT: return "not adjacent";
    case JoinRefusal::NONE: break;
  }
  return std::nullopt;
}

std::optional<std::string> paragraph_refusal(const WordDocument& document, std::size_t index) {
  if (index >= document.paragraph_count()) return "no such paragraph";
  return std::nullopt;
}

std::optional<std::string> run_refusal(const WordDocument& document, std::size_t paragraph, std::size_t run) {
  if (auto r = paragraph_refusal(document, paragraph)) return r;
  if (!cached_run(document.paragraph(paragraph), run)) return "no such run";
  return std::nullopt;
}

struct Refusal {
  const WordDocument& document;

  std::optional<std::string> operator()(const SetRunFonts& e) const { return run_refusal(document, e.paragraph, e.run); }
  std::optional<std::string> operator()(const SetRunSize& e) const { return run_refusal(document, e.paragraph, e.run); }
  std::optional<std::string> operator()(const SetLineSpacing& e) const { return paragraph_refusal(document, e.paragraph); }
  std::optional<std::string> operator()(const SetLeftIndent& e) const { return paragraph_refusal(document, e.paragraph); }
  std::optional<std::string> operator()(const RemoveParagraph& e) const { return removal_refusal(document, e.paragraph); }

  std::optional<std::string> operator()(const SetBold& e) const {
    if (auto r = paragraph_refusal(document, e.paragraph)) return r;
    std::size_t pos = 0;
    for (const Run& r : document.paragraph(e.paragraph).text_runs()) {
      if (pos >= e.end) return std::nullopt;
      pos += r.text().size();
      if (pos > e.end && r.properties_hold_text()) return "heading run cannot be split";
    }
    if (pos < e.end) return "past the end of the text";
    return std::nullopt;
  }

  std::optional<std::string> operator()(const DeleteText& e) const {
    if (auto r = paragraph_refusal(document, e.paragraph)) return r;
    const std::string whole = document.paragraph(e.paragraph).text();
    std::size_t at = 0;
    for (const auto& [first, second] : e.ranges) {
      if (first < at || second < first || second > whole.size()) return "ranges out of order or past the text";
      if (!text::is_blank(std::string_view(whole).substr(first, second - first))) return "not blanks";
      at = second;
    }
    return std::nullopt;
  }

  std::optional<std::string> operator()(const JoinNext& e) const {
    const std::size_t i = e.paragraph;
    if (auto r = join_reason(document.join_refusal(i))) return r;
    if (!e.across_blank) return std::nullopt;
    if (i + 2 >= document.paragraph_count() || text::is_blank(document.paragraph(i + 2).text())) return "no back";
    if (auto r = join_reason(document.join_refusal(i + 1))) return r;
    return removal_refusal(document, i + 1);
  }
};

void join(WordDocument& document, const JoinNext& e) {
  const std::size_t i = e.paragraph;
  if (e.across_blank) document.remove_paragraph(i + 1);
  std::vector<Run> front_runs = document.paragraph(i).text_runs();
  const std::vector<std::string> texts = trimmed_tail(front_runs);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (texts[k].size() != front_runs[k].text().size()) front_runs[k].set_text(texts[k]);
  }
  // The back may hold a whole chain already joined onto it: only its leading runs are read,
  // up to the first with text, so that a chain stays linear.
  walk_back_head(document.paragraph(i + 1), [&](Run& r, const std::string& t, std::string_view kept) {
    if (kept.empty()) {
      if (!t.empty()) r.set_text("");
      return true;
    }
    if (e.space) {
      r.set_text(" " + std::string(kept));
    } else if (kept.size() != t.size()) {
      r.set_text(kept);
    }
    return false;
  });
  document.move_content_and_remove_next(i);
}

struct Apply {
  WordDocument& document;

  void operator()(const SetRunFonts& e) const {
    Run run = cached_run(document.paragraph(e.paragraph), e.run);
    // Each script's face on its own: a Latin face set as the East Asian one would leave kana
    // and kanji without glyphs.
    if (!e.latin.empty()) run.set_font_name(e.latin);
    if (!e.east_asia.empty()) {
      try {
        run.set_east_asia_font(e.east_asia);
      } catch (...) {
        // The Latin change already made stays.
      }
    }
  }
  void operator()(const SetRunSize& e) const { cached_run(document.paragraph(e.paragraph), e.run).set_size_pt(e.points); }
  void operator()(const SetLineSpacing& e) const {
    document.paragraph(e.paragraph).set_line_spacing_multiple(e.multiple);
  }
  void operator()(const SetLeftIndent& e) const { document.paragraph(e.paragraph).set_left_indent_emu(e.emu); }
  void operator()(const DeleteText& e) const {
    // Deleting where the blanks stand keeps every character in its run, field result,
    // hyperlink, content control or insertion, with its own formatting.
    document.paragraph(e.paragraph).erase_text(e.ranges);
  }
  void operator()(const RemoveParagraph& e) const {
    forget_runs();
    document.remove_paragraph(e.paragraph);
  }
  void operator()(const JoinNext& e) const {
    forget_runs();
    join(document, e);
  }

  void operator()(const SetBold& e) const {
    std::size_t pos = 0;
    for (Run& r : document.paragraph(e.paragraph).text_runs()) {
      if (pos >= e.end) break;
      std::string t = r.text();
      const std::size_t begin = pos;
      pos += t.size();
      if (pos > e.end) {
        r.split_at(e.end - begin);
        forget_runs();
        t.resize(e.end - begin);
      }
      if (!text::is_blank(t)) r.set_bold(true);
    }
  }
};

}  // namespace

std::optional<std::string> refusal(const WordDocument& document, const Edit& edit) {
  return std::visit(Refusal{document}, edit);
}

void apply(WordDocument& document, const Edit& edit) {
  if (auto reason = refusal(document, edit)) throw EditRefused(*reason);
  std::visit(Apply{document}, edit);
}

void apply(WordDocument& document, const EditList& edits) {
  for (const Edit& e : edits) apply(document, e);
}

JoinSeam join_seam(const WordDocument& document, std::size_t front, std::size_t back) {
  JoinSeam out;
  if (front >= document.paragraph_count() || back >= document.paragraph_count()) return out;
  for (const std::string& t : trimmed_tail(document.paragraph(front).text_runs())) out.front += t;
  walk_back_head(document.paragraph(back), [&](Run&, const std::string&, std::string_view kept) {
    out.back = std::string(kept);
    return kept.empty();
  });
  return out;
}

ScopedRunCache::ScopedRunCache() : state_(std::make_unique<State>()), previous_(run_cache) { run_cache = state_.get(); }

ScopedRunCache::~ScopedRunCache() { run_cache = previous_; }

void ScopedRunCache::forget() { *state_ = State{}; }

Run run_of(const Paragraph& paragraph, std::size_t index) { return cached_run(paragraph, index); }

}  // namespace pactline::docx
