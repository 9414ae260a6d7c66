/*
 * Runs fuzz inputs through opening, analysis, formatting, checking and saving, and aborts the
 * process when a result breaks a property that must hold. The entry points silence the log first
 * and take a DocxError from a package as a normal end, so that a finding is an abort or some other
 * escaping exception. The formatting runs unlock and enable the candidates, apply them to the open
 * document and compare its wording with that taken before the change. The check, the package
 * writer and the saved wording also run under a time budget sized by the input.
 */
#include "fuzz/fuzz_pipeline.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include <pugixml.hpp>

#include "app/core/display_model.h"
#include "app/core/preview_style.h"
#include "app/docx/document.h"
#include "app/docx/docx_error.h"
#include "app/docx/package.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/services/change_report.h"
#include "app/services/checks/contract_checker.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/revision_ids.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/formatting/virtual_model.h"
#include "app/docx/wording.h"
#include "fuzz/time_budget.h"
#include "app/utils/logger.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::fuzz {

namespace {

// The non-white-space text of the body, in order.
std::string wording(const docx::WordDocument& doc) {
  // Paragraph ends leave no mark in the result, and white space is dropped because the formatters
  // may change it: "a b" and "ab" both give "ab".
  std::string out;
  for (const auto& p : doc.paragraphs()) {
    const std::string t = p.text();
    // The loop has no step of its own: decode_next moves pos past one character, so the bytes from
    // start to pos are that character and are copied as they stand.
    for (std::size_t pos = 0; pos < t.size();) {
      const std::size_t start = pos;
      if (!text::is_space(text::decode_next(t, pos))) out.append(t, start, pos - start);
    }
  }
  return out;
}

// The initialiser of a function-local static runs once, so the level is set by the first input and
// later calls only pass by.
void quiet() {
  static const bool done = [] {
    logging::get_logger().set_level(spdlog::level::off);
    return true;
  }();
  (void)done;
}

// Aborts instead of throwing, so that no handler on the way can swallow the failure and the fuzzer
// records the input as a crash.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// A part read, or the message it was refused with.
std::string read_or_refusal(const docx::Package& package, const std::string& name) {
  // The prefixes keep the two outcomes apart even when a part's content equals the message of a
  // refusal; the caller also tests for "read:".
  try {
    return "read:" + package.read(name);
  } catch (const docx::DocxError& e) {
    return std::string("refused:") + e.what();
  }
}

}  // namespace

void run_check(std::string bytes) {
  quiet();
  // Made before bytes is moved from below, as the budget needs the size of the input.
  const TimeBudget budget(bytes.size(), "check");
  std::vector<core::Finding> findings;
  // rfind with position 0 can match only at the start, so this is a prefix test that does not
  // search the rest of the input.
  if (bytes.rfind("PK", 0) == 0) {
    try {
      const auto doc = docx::WordDocument::from_bytes(std::move(bytes));
      budget.check("open");
      findings = checks::check_contract(doc);
    } catch (const docx::DocxError&) {
      return;
    }
  } else {
    std::vector<std::string> lines;
    // The bound is <=, so the text after the last newline counts as a line even when empty: "a\nb"
    // gives "a" and "b", "a\n" gives "a" and "", and an empty input gives one empty line. min
    // turns the npos of a last line into the size, and start then passes the size and ends the
    // loop.
    for (std::size_t start = 0; start <= bytes.size();) {
      const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
      lines.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    findings = checks::check_contract(lines);
  }
  budget.check("the checks");
  for (const auto& f : findings) {
    if (f.message.empty() || f.kind.empty()) fail("a finding without a kind or a message");
  }
}

void run_package_writer(std::string bytes) {
  quiet();
  const TimeBudget budget(bytes.size(), "package writer");
  try {
    const docx::Package source(std::move(bytes));
    const auto& entries = source.entries();
    if (entries.empty()) return;
    // The main part when there is one, else the first entry: replaced by its own text changed.
    std::string name = entries.front().name;
    for (const auto& e : entries) {
      if (e.name == "word/document.xml") name = e.name;
    }
    // The replacement must differ from the stored text, or a writer that ignored it would go
    // unnoticed. A main part that cannot be read is still replaced, with a fixed text.
    std::string replacement;
    try {
      replacement = source.read(name) + "<!-- -->";
    } catch (const docx::DocxError&) {
      replacement = "replaced";
    }
    const std::string written = source.write({{name, replacement}});
    budget.check("write");
    const docx::Package copy{std::string(written)};
    // Compared first, because the loop below indexes the copy by the positions of the source.
    if (copy.entries().size() != entries.size()) fail("the copy has another number of entries");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (copy.entries()[i].name != entries[i].name) fail("the copy renamed or reordered an entry");
      if (entries[i].name == name) {
        if (copy.read(name) != replacement) fail("the replaced part reads otherwise");
        continue;
      }
      // What reads in the source reads the same in the copy. A part the source refuses may
      // read in the copy (the zip library writes an empty entry of an unknown method as stored).
      const std::string before = read_or_refusal(source, entries[i].name);
      if (before.rfind("read:", 0) == 0 && read_or_refusal(copy, entries[i].name) != before) {
        fail("a part copied as stored reads otherwise");
      }
    }
    budget.check("reading the copy");
  } catch (const docx::DocxError&) {
    // A package refused with a message, on reading or on writing.
  }
}

void run_saved_wording(std::string bytes) {
  quiet();
  const TimeBudget budget(bytes.size(), "saved wording");
  try {
    // Kept because bytes is moved from at the open, while the check from the files needs the
    // source as it came.
    const std::string source_bytes = bytes;
    docx::OpenedPartWording at_open;
    auto doc = docx::WordDocument::from_bytes(std::move(bytes), &at_open);
    // Taken before apply_all changes doc, so that it stands for the source and not for the
    // formatted document.
    const docx::Wording source_wording = docx::document_wording(doc, at_open.take());
    auto candidates = analyzers::DocumentAnalyzer().analyze(doc, nlohmann::ordered_json::object(),
                                                           nlohmann::ordered_json::object());
    for (auto& c : candidates) {
      // Unlocked before being enabled, so that protected candidates are applied too and the
      // wording has to survive them.
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
    formatting::apply_all(doc, candidates);
    const std::string saved = doc.to_bytes();
    budget.check("formatting and saving");
    // One saved copy is held against two accounts of the source: its bytes read afresh, and the
    // wording gathered at the open. Both the message and not_compared must agree, as either could
    // differ alone.
    const services::WordingCheck from_files = services::check_wording_bytes(source_bytes, saved);
    const services::WordingCheck from_open = services::check_wording_against(source_wording, saved);
    budget.check("the wording check");
    if (!from_files.same) fail(("the saved copy's wording changed: " + from_files.message).c_str());
    if (from_open.message != from_files.message || from_open.not_compared != from_files.not_compared) {
      fail("the check reads otherwise from the open than from the file");
    }
  } catch (const docx::DocxError&) {
    // Refused with a message: the normal outcome for a bad file.
  }
}

void run_pipeline(std::string bytes) {
  quiet();
  try {
    docx::OpenedPartWording at_open;
    auto doc = docx::WordDocument::from_bytes(std::move(bytes), &at_open);
    docx::Wording walked;
    // Gathers the wording a second time, from the parsed tree, to hold it against what was
    // gathered during the open. This has to come before any formatting, which would change the
    // tree.
    docx::append_wording(doc.body_node().root(), walked);
    const docx::Wording read = at_open.take();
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
    const auto virtual_model = formatting::apply_candidates_virtually(doc, candidates);
    // The computed styles are thrown away: the calls are there to show that they get through any
    // model. At most 50 paragraphs of each model are taken, which bounds the cost of a long input.
    for (std::size_t i = 0; i < virtual_model.size() && i < 50; ++i) {
      core::_compute_paragraph_style(static_cast<int>(i), virtual_model[i], 110, "F");
    }
    for (std::size_t i = 0; i < original.size() && i < 50; ++i) {
      core::_compute_paragraph_style(static_cast<int>(i), original[i], 110, "F");
    }
    // Taken before apply_all changes doc in place. The comparison reads the reopened bytes, so
    // text lost in saving counts as much as text lost in formatting.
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
  // This local name hides the function quiet(), so the level is set here by an initialiser of its
  // own, again only once.
  static const bool quiet = [] {
    logging::get_logger().set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  try {
    auto doc = docx::WordDocument::from_bytes(std::move(bytes));
    const docx::Wording source = docx::document_wording(doc);
    auto candidates = analyzers::DocumentAnalyzer().analyze(doc, nlohmann::ordered_json::object(),
                                                            nlohmann::ordered_json::object());
    for (auto& c : candidates) {
      if (c.is_protected()) c.unlock();
      c.enabled = true;
    }
    const auto out = formatting::apply_all_tracked(doc, candidates, formatting::default_stamp());
    std::set<std::int64_t> ids;
    for (const auto& [position, id] : out.revision_ids) {
      // position must index candidates, and the second member of insert's result is false for an
      // id already seen, so a repeat fails together with the range errors. With two candidates,
      // position 2 fails, and so does id 0.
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
