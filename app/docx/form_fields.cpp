/*
 * Tracks complex fields with a stack: a begin mark pushes an entry, a separate mark starts the
 * result of the top entry, and an end mark pops it. A field counts as a text form when its begin
 * mark holds textInput data or its instruction contains FORMTEXT. text_form_results feeds the
 * visible runs through one tracker in text order and gathers the byte ranges of those that step
 * reports.
 */
#include "app/docx/form_fields.h"

#include <string_view>

#include <pugixml.hpp>

#include "app/docx/paragraph.h"
#include "app/docx/wml.h"

namespace pactline::docx {

bool FormFieldTracker::in_result() const {
  // Looks at every open field, not just the innermost, so text of another field nested inside the
  // result counts too.
  for (const Field& f : open_) {
    if (f.text_form && f.separated) return true;
  }
  return false;
}

bool FormFieldTracker::step(const Run& run) {
  const Wml* wml = run.wml();
  if (!run || !wml) return false;
  bool text_inside = false;
  for (pugi::xml_node c = run.element().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view local = wml->local_name(c);
    if (local == "fldChar") {
      const auto type = wml->attr_value(c, "fldCharType");
      if (type == "begin") {
        const pugi::xml_node data = wml->child(c, "ffData");
        open_.push_back({data && wml->child(data, "textInput"), false});
      } else if (type == "separate" && !open_.empty()) {
        open_.back().separated = true;
      } else if (type == "end" && !open_.empty()) {
        open_.pop_back();
      }
    } else if (local == "instrText") {
      if (!open_.empty() && std::string_view(c.text().get()).find("FORMTEXT") != std::string_view::npos) {
        open_.back().text_form = true;
      }
    } else if (local != "rPr") {
      text_inside = text_inside || in_result();
    }
  }
  return text_inside;
}

std::vector<std::pair<std::size_t, std::size_t>> text_form_results(const Paragraph& p) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  FormFieldTracker fields;
  std::size_t pos = 0;
  p.visit_text_runs([&](Run& r) {
    const std::size_t begin = pos;
    pos += r.text().size();
    // step stands first in the test because runs without text can carry field marks and must still
    // be read. Ranges that touch are joined: runs at 5-8 and 8-10 give one range, 5-10.
    if (fields.step(r) && pos > begin) {
      if (!out.empty() && out.back().second == begin) {
        out.back().second = pos;
      } else {
        out.emplace_back(begin, pos);
      }
    }
    return true;
  });
  return out;
}

}  // namespace pactline::docx
