#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/shared_text.h"

// The kind-specific data of a candidate, one plain record per kind. The analyzers write it;
// the formatters, the display model and the reports read it through FormattingCandidate's
// accessors, so that a missing value has one fallback everywhere.
namespace pactline::core {

// The size and spacing a record without its own target sets, which are also the settings'
// default targets.
inline constexpr double DEFAULT_TARGET_PT = 10.5;
inline constexpr double DEFAULT_TARGET_LINE_SPACING = 1.15;  // a multiple of single spacing

// Per script, as Word keeps them: the Latin face (w:ascii, w:hAnsi) and the East Asian face
// (w:eastAsia). An empty target leaves that face as it is. A list holds a handful of distinct
// changes for its many runs: the four texts are held once per change and shared.
class FontUnifyData {
 public:
  FontUnifyData() = default;
  FontUnifyData(SharedText target_font, SharedText src_font, SharedText target_east_asia_font = {},
                SharedText src_east_asia_font = {});

  const SharedText& target_font() const { return fonts().target_font; }
  const SharedText& src_font() const { return fonts().src_font; }
  const SharedText& target_east_asia_font() const { return fonts().target_east_asia_font; }
  const SharedText& src_east_asia_font() const { return fonts().src_east_asia_font; }

 private:
  struct Fonts {
    SharedText target_font;
    SharedText src_font;
    SharedText target_east_asia_font;
    SharedText src_east_asia_font;
  };
  const Fonts& fonts() const;
  std::shared_ptr<const Fonts> fonts_;
};

struct FontSizeData {
  double target_pt = DEFAULT_TARGET_PT;
  double src_pt = 0;
};

struct LineSpacingData {
  double target = DEFAULT_TARGET_LINE_SPACING;  // a multiple of single spacing
  double src = 0;        // a multiple, or a fixed line height in EMU
};

struct MarginValues {
  std::optional<std::int64_t> top;
  std::optional<std::int64_t> bottom;
  std::optional<std::int64_t> left;
  std::optional<std::int64_t> right;
};

struct MarginData {
  std::size_t section_index = 0;
  MarginValues current;  // EMU; absent where the section sets none
};

struct ArticleHeaderData {
  std::string article_style;
  // The paragraph is the end of a heading's bracketed title that the line before it left
  // open (a pasted 「第5条（…の」 then 「拒絶）」): bold is for the text up to the bracket.
  bool title_continued = false;
};

struct IndentData {
  std::int64_t target_emu = 0;
  std::int64_t src_emu = 0;
};

struct BreakData {
  std::size_t next_index = 0;
  SharedText merged_text;  // the candidate's after text
  SharedText back_text;    // the next paragraph's text
};

struct EmptyParagraphData {
  std::size_t group_start = 0;
  std::size_t group_size = 0;
};

struct SpaceData {
  SharedText normalized;  // the candidate's after text
  bool is_protected = false;
  std::optional<std::string> protection_reason;  // the first reason; absent when not protected
  std::vector<std::string> protection_reasons;   // in priority order
};

// The data of a kind too large to sit in every candidate (a long contract holds hundreds of
// thousands of them, nearly all of the small kinds): kept on the heap and copied with its
// candidate. A record moved from reads as the kind's defaults.
template <typename T>
class Boxed {
 public:
  // Converts, as a plain kind does, so that `data = SpaceData{...}` reads the same for every kind.
  Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  const T& get() const {
    static const T defaults{};
    return value_ ? *value_ : defaults;
  }
  operator const T&() const { return get(); }  // read as the kind itself

 private:
  std::unique_ptr<T> value_;
};

// std::monostate: a record built without data (every reader then takes its fallback).
using CandidateData = std::variant<std::monostate, FontUnifyData, FontSizeData, LineSpacingData, Boxed<MarginData>,
                                   ArticleHeaderData, IndentData, BreakData, EmptyParagraphData, Boxed<SpaceData>>;

}  // namespace pactline::core
