#include "cli/candidate_json.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "cli/json_text.h"

namespace pactline::cli {

namespace {

// Printable ASCII other than the quote and the backslash: written as it stands.
constexpr bool needs_no_escape(std::string_view s) {
  for (const char c : s) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

// The kinds' own names and colours are written as they stand, once checked here.
constexpr bool kind_texts_need_no_escape() {
  for (const core::CandidateKind& k : core::CANDIDATE_KINDS) {
    if (!needs_no_escape(k.value) || !needs_no_escape(k.color)) return false;
  }
  return true;
}
static_assert(kind_texts_need_no_escape());

void append_plain(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// `key` is one of the literal member names below: nothing in it to escape.
void append_key(std::string& out, std::string_view key, bool first = false) {
  if (!first) out += ',';
  append_plain(out, key);
  out += ':';
}

void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_count(std::string& out, std::size_t value) { append_json_number(out, static_cast<std::uint64_t>(value)); }

void append_optional(std::string& out, const std::optional<std::int64_t>& value) {
  if (value) {
    append_json_number(out, *value);
  } else {
    out += "null";
  }
}

// The members of core::extra_json for each kind, in its order.
struct ExtraMembers {
  std::string& out;
  void operator()(const std::monostate&) const {}
  void operator()(const core::FontUnifyData& d) const {
    append_key(out, "target_font", true);
    append_json_string(out, d.target_font().view());
    append_key(out, "src_font");
    append_json_string(out, d.src_font().view());
    if (!d.target_east_asia_font().empty()) {
      append_key(out, "target_east_asia_font");
      append_json_string(out, d.target_east_asia_font().view());
      append_key(out, "src_east_asia_font");
      append_json_string(out, d.src_east_asia_font().view());
    }
  }
  void operator()(const core::FontSizeData& d) const {
    append_key(out, "target_pt", true);
    append_json_number(out, d.target_pt);
    append_key(out, "src_pt");
    append_json_number(out, d.src_pt);
  }
  void operator()(const core::LineSpacingData& d) const {
    append_key(out, "target", true);
    append_json_number(out, d.target);
    append_key(out, "src");
    append_json_number(out, d.src);
  }
  void operator()(const core::MarginData& d) const {
    append_key(out, "section_index", true);
    append_count(out, d.section_index);
    append_key(out, "current");
    out += '{';
    append_key(out, "top", true);
    append_optional(out, d.current.top);
    append_key(out, "bottom");
    append_optional(out, d.current.bottom);
    append_key(out, "left");
    append_optional(out, d.current.left);
    append_key(out, "right");
    append_optional(out, d.current.right);
    out += '}';
  }
  void operator()(const core::ArticleHeaderData& d) const {
    append_key(out, "article_style", true);
    append_json_string(out, d.article_style);
  }
  void operator()(const core::IndentData& d) const {
    append_key(out, "target_emu", true);
    append_json_number(out, d.target_emu);
    append_key(out, "src_emu");
    append_json_number(out, d.src_emu);
  }
  void operator()(const core::BreakData& d) const {
    append_key(out, "next_index", true);
    append_count(out, d.next_index);
    append_key(out, "merged_text");
    append_json_string(out, d.merged_text.view());
    append_key(out, "back_text");
    append_json_string(out, d.back_text.view());
  }
  void operator()(const core::EmptyParagraphData& d) const {
    append_key(out, "group_start", true);
    append_count(out, d.group_start);
    append_key(out, "group_size");
    append_count(out, d.group_size);
  }
  void operator()(const core::SpaceData& d) const {
    append_key(out, "normalized", true);
    append_json_string(out, d.normalized.view());
    append_key(out, "protected");
    append_bool(out, d.is_protected);
    append_key(out, "protection_reason");
    if (d.protection_reason) {
      append_json_string(out, *d.protection_reason);
    } else {
      out += "null";
    }
    append_key(out, "protection_reasons");
    out += '[';
    for (std::size_t i = 0; i < d.protection_reasons.size(); ++i) {
      if (i) out += ',';
      append_json_string(out, d.protection_reasons[i]);
    }
    out += ']';
  }
};

}  // namespace

void append_candidate_json(std::string& out, const core::FormattingCandidate& c) {
  out += '{';
  append_key(out, "id", true);
  append_json_string(out, c.id);
  append_key(out, "candidate_type");
  append_plain(out, core::to_value(c.candidate_type));
  append_key(out, "paragraph_index");
  append_json_number(out, static_cast<std::int64_t>(c.paragraph_index));
  append_key(out, "run_index");
  append_json_number(out, static_cast<std::int64_t>(c.run_index));
  append_key(out, "before_text");
  append_json_string(out, c.before_text.view());
  append_key(out, "after_text");
  append_json_string(out, c.after_text.view());
  append_key(out, "enabled");
  append_bool(out, c.enabled);
  append_key(out, "reason");
  append_json_string(out, c.reason.view());
  append_key(out, "color");
  append_plain(out, c.color());
  append_key(out, "formatter_key");
  append_plain(out, c.formatter_key());
  append_key(out, "confidence");
  append_json_number(out, c.confidence);
  append_key(out, "extra");
  out += '{';
  const std::size_t extra_start = out.size();
  std::visit(ExtraMembers{out}, c.data);
  if (c.unlocked) {
    append_key(out, "unlocked", out.size() == extra_start);
    out += "true";
  }
  out += "}}";
}

}  // namespace pactline::cli
