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
#include "app/core/kind_set.h"

namespace pactline::docx {
class WordDocument;
class Paragraph;
class Run;
}

// The light model the preview draws: the document before and after the enabled candidates.
namespace pactline::core {

inline constexpr std::string_view ARTICLE_RE = ARTICLE_PATTERN;

struct RunStyle {
  RunStyle() = default;
  RunStyle(std::string text_, std::optional<std::string> font_name_, std::optional<double> size_pt_,
           std::optional<bool> bold_, std::optional<std::string> east_asia_font_ = std::nullopt,
           std::optional<std::string> latin_font_ = std::nullopt)
      : text(std::move(text_)),
        font_name(std::move(font_name_)),
        size_pt(size_pt_),
        bold(bold_),
        east_asia_font(std::move(east_asia_font_)),
        latin_font(std::move(latin_font_)) {}

  std::string text;
  std::optional<std::string> font_name;
  std::optional<double> size_pt;
  std::optional<bool> bold;
  // The face of each script as the font rule reads it: w:eastAsia, and w:ascii (else w:hAnsi).
  std::optional<std::string> east_asia_font;
  std::optional<std::string> latin_font;

  bool operator==(const RunStyle&) const = default;
};

struct ParagraphStyle {
  std::string text;
  std::vector<RunStyle> runs;
  // A multiple of single spacing (auto rule), or a line height in EMU (exact / at least).
  std::optional<double> line_spacing;
  bool line_spacing_is_multiple = true;  // false: `line_spacing` is an exact or least height in EMU
  std::string alignment;                 // w:jc's value; "" when the paragraph sets none
  std::optional<std::int64_t> left_indent_emu;
  bool is_article_header = false;
  bool is_empty = false;
  KindSet modification_types;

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
