#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/candidate_data.h"

// The `extra` members of each kind's data, named once for every writer of them: the JSON
// tree (extra_json) and the command line's streamed lists.
namespace pactline::core {

// Hands the members of `data` to `w` in their fixed order. A writer has
//   text(key, std::string_view), number(key, double), integer(key, std::int64_t),
//   count(key, std::size_t), optional_integer(key, const std::optional<std::int64_t>&),
//   flag(key, bool), optional_text(key, const std::optional<std::string>&),
//   texts(key, const std::vector<std::string>&), begin_object(key), end_object().
template <typename Writer>
void write_extra(const CandidateData& data, Writer& w);

namespace detail {

template <typename Writer>
struct ExtraMembers {
  Writer& w;
  void operator()(const std::monostate&) const {}
  void operator()(const FontUnifyData& d) const {
    w.text("target_font", d.target_font().view());
    w.text("src_font", d.src_font().view());
    if (!d.target_east_asia_font().empty()) {
      w.text("target_east_asia_font", d.target_east_asia_font().view());
      w.text("src_east_asia_font", d.src_east_asia_font().view());
    }
  }
  void operator()(const FontSizeData& d) const {
    w.number("target_pt", d.target_pt);
    w.number("src_pt", d.src_pt);
  }
  void operator()(const LineSpacingData& d) const {
    w.number("target", d.target);
    w.number("src", d.src);
  }
  void operator()(const MarginData& d) const {
    w.count("section_index", d.section_index);
    w.begin_object("current");
    w.optional_integer("top", d.current.top);
    w.optional_integer("bottom", d.current.bottom);
    w.optional_integer("left", d.current.left);
    w.optional_integer("right", d.current.right);
    w.end_object();
  }
  void operator()(const ArticleHeaderData& d) const { w.text("article_style", d.article_style); }
  void operator()(const IndentData& d) const {
    w.integer("target_emu", d.target_emu);
    w.integer("src_emu", d.src_emu);
  }
  void operator()(const BreakData& d) const {
    w.count("next_index", d.next_index);
    w.text("merged_text", d.merged_text.view());
    w.text("back_text", d.back_text.view());
  }
  void operator()(const EmptyParagraphData& d) const {
    w.count("group_start", d.group_start);
    w.count("group_size", d.group_size);
  }
  void operator()(const SpaceData& d) const {
    w.text("normalized", d.normalized.view());
    w.flag("protected", d.is_protected);
    w.optional_text("protection_reason", d.protection_reason);
    w.texts("protection_reasons", d.protection_reasons);
  }
};

}  // namespace detail

template <typename Writer>
void write_extra(const CandidateData& data, Writer& w) {
  std::visit(detail::ExtraMembers<Writer>{w}, data);
}

}  // namespace pactline::core
