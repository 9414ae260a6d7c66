#include "fuzz/fuzz_pipeline.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include <pugixml.hpp>

#include "app/core/display_model.h"
#include "app/core/preview_style.h"
#include "app/docx/document.h"
#include "app/docx/docx_error.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/change_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/revision_ids.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/wording.h"
#include "app/utils/logger.h"
#include "app/utils/text.h"

namespace pactline::fuzz {

namespace {

// The non-white-space text of the body, in order.
std::string wording(const docx::WordDocument& doc) {
  std::string out;
  for (const auto& p : doc.paragraphs()) {
    const std::string t = p.text();
    for (std::size_t pos = 0; pos < t.size();) {
      const std::size_t start = pos;
      if (!text::is_space(text::decode_next(t, pos))) out.append(t, start, pos - start);
    }
  }
  return out;
}

}  // namespace

void run_pipeline(std::string bytes) {
  static const bool quiet = [] {
    logging::get_logger().set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  try {
    services::OpenedPartWording at_open;
    auto doc = docx::WordDocument::from_bytes(std::move(bytes), &at_open);
    services::Wording walked;
    services::append_wording(doc.body_node().root(), walked);
    const services::Wording read = at_open.take();
    if (read.text != walked.text || read.chars != walked.chars) {
      std::fprintf(stderr, "the wording read at the open is not the tree's\n");
      std::abort();
    }
    const auto original = core::extract_display_model(doc);
    const auto options = nlohmann::ordered_json::parse(R"({"margin_policy": "report"})");
    auto candidates = analyzers::DocumentAnalyzer().analyze(doc, options, nlohmann::ordered_json::object());
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
    const auto virtual_model = core::apply_candidates_virtually(doc, candidates);
    for (std::size_t i = 0; i < virtual_model.size() && i < 50; ++i) {
      core::_compute_paragraph_style(static_cast<int>(i), virtual_model[i], 110, "F");
    }
    for (std::size_t i = 0; i < original.size() && i < 50; ++i) {
      core::_compute_paragraph_style(static_cast<int>(i), original[i], 110, "F");
    }
    const std::string before = wording(doc);
    formatting::apply_all(doc, candidates);
    auto reopened = docx::WordDocument::from_bytes(doc.to_bytes());
    if (wording(reopened) != before) {
      std::fprintf(stderr, "wording changed by formatting\n");
      std::abort();
    }
  } catch (const docx::DocxError&) {
    // Refused with a message: the normal outcome for a bad file.
  }
}

void run_tracked_pipeline(std::string bytes) {
  static const bool quiet = [] {
    logging::get_logger().set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  try {
    auto doc = docx::WordDocument::from_bytes(std::move(bytes));
    const services::Wording source = services::document_wording(doc);
    auto candidates = analyzers::DocumentAnalyzer().analyze(doc, nlohmann::ordered_json::object(),
                                                            nlohmann::ordered_json::object());
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
    const auto out = formatting::apply_all_tracked(doc, candidates, formatting::default_stamp());
    std::set<std::int64_t> ids;
    for (const auto& [position, id] : out.revision_ids) {
      if (position >= candidates.size() || id < 1 || id > formatting::MAX_REVISION_ID || !ids.insert(id).second) {
        std::fprintf(stderr, "revision id %lld of candidate %zu is out of range or not unique\n",
                     static_cast<long long>(id), position);
        std::abort();
      }
    }
    const std::string saved = doc.to_bytes();
    if (!services::check_wording_against(source, saved).same) {
      std::fprintf(stderr, "wording changed by the tracked save\n");
      std::abort();
    }
    docx::WordDocument::from_bytes(saved);
  } catch (const docx::DocxError&) {
    // Refused with a message: the normal outcome for a bad file.
  }
}

}  // namespace pactline::fuzz
