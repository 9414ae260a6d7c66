/*
 * Builds a paragraph's JSON by appending straight to the caller's string, with no value tree in
 * between. Keys come out in a fixed order and are written even when there is nothing to tell: an
 * absent optional becomes null, an empty list []. Strings go through append_json_string, numbers
 * through append_json_number.
 */
#include "cli/paragraph_json.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/json_text.h"

namespace pactline::cli {

namespace {

template <typename T>
void append_optional(std::string& out, const std::optional<T>& value) {
  if (value) {
    append_json_number(out, *value);
  } else {
    out += "null";
  }
}

}  // namespace

void append_paragraph_json(std::string& out, const core::ParagraphStyle& p) {
  out += "{\"text\":";
  append_json_string(out, p.text);
  out += ",\"runs\":[";
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    const core::RunStyle& r = p.runs[i];
    if (i) out += ',';
    out += "{\"text\":";
    append_json_string(out, p.text_of(r));
    out += ",\"font_name\":";
    if (r.font_name) {
      append_json_string(out, *r.font_name);
    } else {
      out += "null";
    }
    out += ",\"size_pt\":";
    append_optional(out, r.size_pt);
    out += ",\"bold\":";
    // bold has three states, so the optional is tested before it is read: unset gives null, not
    // false.
    out += !r.bold ? "null" : *r.bold ? "true" : "false";
    out += '}';
  }
  out += "],\"line_spacing\":";
  append_optional(out, p.line_spacing);
  out += ",\"left_indent_emu\":";
  append_optional(out, p.left_indent_emu);
  out += ",\"is_article_header\":";
  out += p.is_article_header ? "true" : "false";
  out += ",\"is_empty\":";
  out += p.is_empty ? "true" : "false";
  out += ",\"modification_types\":[";
  // Sorted by text, so that the array does not follow the order in which the container yields the
  // types.
  std::vector<std::string_view> kinds;
  for (core::CandidateType t : p.modification_types) kinds.push_back(core::to_value(t));
  std::sort(kinds.begin(), kinds.end());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i) out += ',';
    append_json_string(out, kinds[i]);
  }
  out += "]}";
}

}  // namespace pactline::cli
