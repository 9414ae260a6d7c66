// pactline model: what the two preview pages show.
#include "cli/commands.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/core/display_model.h"
#include "app/services/document_session.h"
#include "cli/json_text.h"
#include "cli/object_line.h"
#include "cli/paragraph_json.h"

namespace pactline::cli {
namespace {

struct CandidatesInOrder {
  std::vector<std::size_t> first;
  std::vector<const core::FormattingCandidate*> list;
};

CandidatesInOrder group_by_paragraph(const std::vector<core::FormattingCandidate>& candidates) {
  std::size_t paragraphs = 0;
  for (const auto& c : candidates) {
    if (!c.is_document_level()) paragraphs = std::max(paragraphs, static_cast<std::size_t>(c.paragraph_index) + 1);
  }
  CandidatesInOrder out;
  out.first.assign(paragraphs + 1, 0);
  for (const auto& c : candidates) {
    if (!c.is_document_level()) ++out.first[static_cast<std::size_t>(c.paragraph_index) + 1];
  }
  for (std::size_t p = 0; p < paragraphs; ++p) out.first[p + 1] += out.first[p];
  out.list.resize(out.first[paragraphs]);
  std::vector<std::size_t> next(out.first.begin(), out.first.end() - 1);
  for (const auto& c : candidates) {
    if (!c.is_document_level()) out.list[next[static_cast<std::size_t>(c.paragraph_index)]++] = &c;
  }
  return out;
}

}  // namespace

int run_model(const CommandLine& line) {
  const auto& [files, settings, sw, out_dir, save] = line;
  (void)out_dir;
  (void)save;
  if (files.size() != 1) throw UsageError("model takes exactly one FILE.docx");
  const std::string& file = files.front();
  try {
    auto session = services::DocumentSession::open(file);
    auto candidates = session.analyze(settings.value("style_options", Json::object()),
                                      settings.value("enabled_rules", Json::object()));
    apply_switches(candidates, sw, file);
    ObjectLine out;
    // The original model is written paragraph by paragraph as it is read, never held whole:
    // the formatting below changes the document itself, and a long contract's model is a
    // quarter of the peak. Only running out of memory can now cut the line short.
    out.begin_array("original");
    session.display_model_each([&](core::ParagraphStyle&& style) {
      out.array_element_written([&](std::string& text) { append_paragraph_json(text, style); });
    });
    out.end_array();
    // The model after formatting likewise: held whole, it was the largest thing made here.
    out.begin_array("virtual");
    std::move(session).virtual_model_once(candidates, [&](core::ParagraphStyle&& p) {
      out.array_element_written([&](std::string& text) { append_paragraph_json(text, p); });
    });
    out.end_array();
    // Each paragraph's candidates in list order, paragraphs in ascending order: placed by a
    // count per paragraph, and written entry by entry (building a JSON object key by key
    // searched the keys each time, quadratic in the paragraph count).
    const CandidatesInOrder by_paragraph = group_by_paragraph(candidates);
    out.begin_object("by_paragraph");
    for (std::size_t p = 0; p + 1 < by_paragraph.first.size(); ++p) {
      const std::size_t begin = by_paragraph.first[p];
      const std::size_t end = by_paragraph.first[p + 1];
      if (begin == end) continue;
      out.object_entry_written(std::to_string(p), [&](std::string& text) {
        text += '[';
        for (std::size_t i = begin; i < end; ++i) {
          if (i != begin) text += ',';
          append_json_string(text, by_paragraph.list[i]->id);
        }
        text += ']';
      });
    }
    out.end_object();
    out.print();
    keep_until_exit(session);
    keep_until_exit(candidates);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << user_message(e) << "\n";
    return 1;
  }
}

}  // namespace pactline::cli
