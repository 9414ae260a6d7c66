#include "app/core/display_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "app/docx/document.h"
#include "app/core/line_structure.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {

namespace {

// An article heading as the structural reading sees it, so that pasted 「第 1 条（目的）」 is one
// too; citations (「第5条の規定により」) are not. Only a line that opens with 第 is read.
bool reads_as_article(std::string_view text) {
  const std::string_view t = text::trim_left(text);
  if (t.empty() || text::first_char(t) != U'第') return false;
  return read_line(text).kind == LineKind::ARTICLE;
}

}  // namespace

const std::vector<ParagraphStyle>& SharedModel::empty_model() {
  static const std::vector<ParagraphStyle> none;
  return none;
}

std::optional<std::string> _effective_font_name(const docx::Run& run) { return run.effective_font_name(); }

std::optional<double> _safe_size_pt(const docx::Run& run) { return run.size_pt(); }

ParagraphStyle display_style(const docx::Paragraph& p) {
  ParagraphStyle ps;
  std::vector<docx::Paragraph::OwnRun> own;
  ps.text = SharedText(p.text_and_own_runs(own));  // one walk for the paragraph and its runs
  ps.runs.reserve(own.size());
  // Runs side by side mostly name the same fonts: the pool is asked once per distinct name.
  std::optional<std::string_view> last_seen[3];
  FontName last_name[3];
  auto named = [&](int slot, const std::optional<std::string_view>& v) {
    if (!v) return FontName();
    if (last_seen[slot] != v) {
      last_seen[slot] = v;
      last_name[slot] = FontName(*v);
    }
    return last_name[slot];
  };
  // A stretch past 4 GiB cannot be read into memory in the first place; saturate rather than wrap.
  auto offset = [](std::size_t v) { return static_cast<std::uint32_t>(std::min<std::size_t>(v, UINT32_MAX)); };
  for (const auto& [run, begin, end] : own) {
    const docx::Run::Looks looks = run.looks();
    ps.runs.emplace_back(offset(begin), offset(end - begin), named(0, looks.font_name), docx::Run::points(looks.size_emu),
                         looks.bold, named(1, looks.east_asia_font), named(2, looks.latin_font));
  }
  const docx::Paragraph::Looks looks = p.looks();
  if (looks.line_spacing && std::isfinite(looks.line_spacing->value)) {
    ps.line_spacing = looks.line_spacing->value;
    ps.line_spacing_is_multiple = looks.line_spacing->is_multiple;
  }
  if (looks.alignment) ps.alignment = *looks.alignment;
  ps.left_indent_emu = looks.left_indent_emu;
  ps.is_article_header = reads_as_article(ps.text);
  ps.is_empty = text::is_blank(ps.text);
  return ps;
}

void share_texts(std::vector<ParagraphStyle>::iterator after_begin, std::vector<ParagraphStyle>::iterator after_end,
                 const std::vector<ParagraphStyle>& original, std::size_t first, std::size_t last) {
  if (first > last || last >= original.size()) return;
  // A long stretch of joins (a pasted text's broken lines) is looked up rather than scanned.
  constexpr std::size_t SCANNED = 32;
  if (last - first + 1 > SCANNED) {
    std::unordered_map<std::string_view, const SharedText*> by_text;
    by_text.reserve(last - first + 1);
    for (std::size_t k = first; k <= last; ++k) by_text.emplace(original[k].text.view(), &original[k].text);
    for (auto it = after_begin; it != after_end; ++it) {
      if (const auto found = by_text.find(it->text.view()); found != by_text.end()) it->text = *found->second;
    }
    return;
  }
  // The results keep the order of their sources: the search goes on after the last equal one.
  std::size_t next = first;
  for (auto it = after_begin; it != after_end && next <= last; ++it) {
    for (std::size_t k = next; k <= last; ++k) {
      if (original[k].text == it->text) {
        it->text = original[k].text;
        next = k + 1;
        break;
      }
    }
  }
}

std::vector<ParagraphStyle> extract_display_model(const docx::WordDocument& document) {
  std::vector<ParagraphStyle> model;
  model.reserve(document.paragraph_count());
  // Blank paragraphs are kept too, so positions in the model match those in paragraphs().
  for (const docx::Paragraph& p : document.paragraphs()) model.push_back(display_style(p));
  return model;
}

std::vector<ParagraphStyle> extract_display_model(const std::string& path) {
  return extract_display_model(docx::WordDocument::open(path));
}

// The pointers refer to elements of `candidates`, so the index is valid only while that vector
// lives and is not reallocated. Paragraphs without candidates have no entry.
std::map<int, std::vector<const FormattingCandidate*>> index_candidates_by_paragraph(
    const std::vector<FormattingCandidate>& candidates) {
  std::map<int, std::vector<const FormattingCandidate*>> index;
  for (const FormattingCandidate& c : candidates) {
    if (!c.is_document_level()) index[c.paragraph_index].push_back(&c);
  }
  return index;
}

}  // namespace pactline::core
