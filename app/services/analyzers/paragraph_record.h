#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/core/document_structure.h"
#include "app/core/shared_text.h"
#include "app/docx/document.h"

namespace pactline::analyzers {

// What the analyzers read of one of a paragraph's own w:r children. Its text is a
// stretch of its paragraph's: ParagraphRecord::run_text.
struct RunRecord {
  std::uint32_t text_begin = 0;
  std::uint32_t text_size = 0;
  // The run's own faces per script, w:ascii (else w:hAnsi) and w:eastAsia; null when unset.
  // Names are held once per document (a contract uses a handful), not once per run.
  const std::string* latin_font = nullptr;
  const std::string* east_asia_font = nullptr;
  std::optional<std::int64_t> size_emu;
};

// One body paragraph, read once for every analyzer. What only a few paragraphs
// need (page breaks, blank-only content, bold runs, numbering) stays behind
// `handle` and is read on demand. The optional values are kept as a value and a
// flag side by side: a long contract has tens of thousands of these.
struct ParagraphRecord {
  docx::Paragraph handle;
  core::SharedText text;
  // The paragraph's own runs, the list run indices count; held with its neighbours'
  // in a list of the records.
  std::span<const RunRecord> runs;
  // The text of runs[index], shared with the candidates that quote it.
  core::SharedText run_text(std::size_t index) const {
    return text.slice(runs[index].text_begin, runs[index].text_size);
  }

  std::optional<docx::LineSpacing> line_spacing() const {
    return has_line_spacing_ ? std::optional(docx::LineSpacing{line_spacing_, line_spacing_is_multiple_}) : std::nullopt;
  }
  std::optional<std::int64_t> left_indent_emu() const {
    return has_left_indent_ ? std::optional(left_indent_emu_) : std::nullopt;
  }
  std::optional<std::int64_t> first_line_indent_emu() const {
    return has_first_line_indent_ ? std::optional(first_line_indent_emu_) : std::nullopt;
  }
  void set_looks(const docx::Paragraph::Looks& looks);

  int tab_stop_count = 0;
  bool has_section_break = false;
  bool adjacent_to_next = false;  // only white space and range markers up to the next paragraph

 private:
  bool has_line_spacing_ = false;
  bool line_spacing_is_multiple_ = false;
  bool has_left_indent_ = false;
  bool has_first_line_indent_ = false;
  double line_spacing_ = 0;
  std::int64_t left_indent_emu_ = 0;
  std::int64_t first_line_indent_emu_ = 0;
};

// The records of every body paragraph of one document, in order, made in one walk over
// the body (a long one in stretches side by side). The document must outlive them and stay
// unchanged.
class ParagraphRecords {
 public:
  explicit ParagraphRecords(const docx::WordDocument& document);
  ParagraphRecords(const ParagraphRecords&) = delete;
  ParagraphRecords& operator=(const ParagraphRecords&) = delete;

  const docx::WordDocument& document() const { return *document_; }
  std::size_t size() const { return records_.size(); }
  const ParagraphRecord& operator[](std::size_t index) const { return records_[index]; }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }
  // The structural reading of the paragraphs (headings, items, dates, signature lines …),
  // made on first use and shared by every rule that asks.
  const core::DocumentStructure& structure() const;

 private:
  const docx::WordDocument* document_;
  std::vector<ParagraphRecord> records_;
  // Every paragraph's runs, one after another, in lists of a few thousand: no list is
  // copied as it grows, and none is far larger than it needs.
  std::deque<std::vector<RunRecord>> run_blocks_;
  // The one copy of a font name; looked up without making a string.
  const std::string* font_name(std::string_view name);

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using FontNames = std::unordered_set<std::string, NameHash, std::equal_to<>>;
  void read_stretch(std::size_t first, std::size_t last, std::deque<std::vector<RunRecord>>& blocks,
                    FontNames& fonts);
  FontNames font_names_;  // nodes stay put: runs point at them
  mutable std::once_flag structure_made_;
  mutable std::unique_ptr<core::DocumentStructure> structure_;
};

}  // namespace pactline::analyzers
