#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/article_pattern.h"
#include "app/core/candidate.h"
#include "app/core/font_name.h"
#include "app/core/kind_set.h"
#include "app/core/shared_text.h"

namespace pactline::docx {
class WordDocument;
class Paragraph;
class Run;
}

// The light model the preview draws: the document before and after the enabled candidates.
namespace pactline::core {

inline constexpr std::string_view ARTICLE_RE = ARTICLE_PATTERN;

// One run of a paragraph. Its text is a stretch of the paragraph's text, not a copy: a long
// contract's model holds hundreds of thousands of runs.
struct RunStyle {
  RunStyle() = default;
  RunStyle(std::uint32_t text_begin_, std::uint32_t text_size_, FontName font_name_, std::optional<double> size_pt_,
           std::optional<bool> bold_, FontName east_asia_font_ = {}, FontName latin_font_ = {})
      : text_begin(text_begin_),
        text_size(text_size_),
        size_pt(size_pt_),
        font_name(font_name_),
        east_asia_font(east_asia_font_),
        latin_font(latin_font_),
        bold(bold_) {}

  // The run's bytes of ParagraphStyle::text (see ParagraphStyle::text_of).
  std::uint32_t text_begin = 0;
  std::uint32_t text_size = 0;
  std::optional<double> size_pt;
  FontName font_name;
  // The face of each script as the font rule reads it: w:eastAsia, and w:ascii (else w:hAnsi).
  FontName east_asia_font;
  FontName latin_font;
  std::optional<bool> bold;

  bool operator==(const RunStyle&) const = default;
};

struct ParagraphStyle {
  // Held once for both models wherever formatting leaves the paragraph's wording as it was.
  SharedText text;
  std::vector<RunStyle> runs;
  // A multiple of single spacing (auto rule), or a line height in EMU (exact / at least).
  std::optional<double> line_spacing;
  std::optional<std::int64_t> left_indent_emu;
  std::string alignment;  // w:jc's value; "" when the paragraph sets none
  KindSet modification_types;
  // The small fields side by side, so that they share one word.
  bool line_spacing_is_multiple = true;  // false: `line_spacing` is an exact or least height in EMU
  bool is_article_header = false;
  bool is_empty = false;

  // The text of one of `runs`; "" should its stretch lie outside `text`.
  std::string_view text_of(const RunStyle& run) const {
    const std::string_view all = text.view();
    if (run.text_begin > all.size()) return {};
    return all.substr(run.text_begin, run.text_size);
  }
  // Appends `run_text` to `text` and a run over it with the given looks (the run's own stretch
  // fields are set here). The text is made anew each time: for building small models only.
  RunStyle& add_run(std::string_view run_text, RunStyle looks = {}) {
    looks.text_begin = static_cast<std::uint32_t>(text.size());
    looks.text_size = static_cast<std::uint32_t>(run_text.size());
    std::string joined(text.view());
    joined += run_text;
    text = SharedText(joined);
    return runs.emplace_back(looks);
  }

  ParagraphStyle clone() const { return *this; }
  bool operator==(const ParagraphStyle&) const = default;
};

// A display model that its holders share rather than copy: the document's owner and the page
// that draws it. A long contract's model takes tens of megabytes; each copy would take as much.
class SharedModel {
 public:
  SharedModel() = default;
  SharedModel(std::vector<ParagraphStyle> model)
      : model_(std::make_shared<const std::vector<ParagraphStyle>>(std::move(model))) {}
  SharedModel(std::shared_ptr<const std::vector<ParagraphStyle>> model) : model_(std::move(model)) {}

  const std::vector<ParagraphStyle>& get() const { return model_ ? *model_ : empty_model(); }
  std::size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const ParagraphStyle& operator[](std::size_t i) const { return get()[i]; }
  void clear() { model_.reset(); }
  // Whether this is that very model (not merely an equal one).
  bool is(const std::vector<ParagraphStyle>& model) const { return model_.get() == &model; }

 private:
  static const std::vector<ParagraphStyle>& empty_model();
  std::shared_ptr<const std::vector<ParagraphStyle>> model_;
};

// Lets each paragraph of `after` whose text equals that of its counterpart in `original` hold
// the original's text. `after[k]` stands for some of `original[first..last]`, in order.
void share_texts(std::vector<ParagraphStyle>::iterator after_begin, std::vector<ParagraphStyle>::iterator after_end,
                 const std::vector<ParagraphStyle>& original, std::size_t first, std::size_t last);

// What the preview shows of one paragraph.
ParagraphStyle display_style(const docx::Paragraph& paragraph);
// One ParagraphStyle per body paragraph, in order. Opening failures propagate.
std::vector<ParagraphStyle> extract_display_model(const std::string& path);
std::vector<ParagraphStyle> extract_display_model(const docx::WordDocument& document);

// Paragraph index -> its candidates in list order (document-level ones left out).
std::map<int, std::vector<const FormattingCandidate*>> index_candidates_by_paragraph(
    const std::vector<FormattingCandidate>& candidates);

std::optional<std::string> _effective_font_name(const docx::Run& run);
std::optional<double> _safe_size_pt(const docx::Run& run);

}  // namespace pactline::core
