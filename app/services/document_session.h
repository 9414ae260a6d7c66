#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/candidate.h"
#include "app/core/content_report.h"
#include "app/core/display_model.h"
#include "app/services/change_report.h"
#include "app/services/formatting/engine.h"
#include "app/services/formatting/tracked_formatter.h"
#include "app/services/import_service.h"

namespace pactline::docx {
class WordDocument;
}

namespace pactline::services {

// One imported document, read and parsed once: the summary, the display model, the
// analysis and every formatted copy start from it. The source file is only ever read.
class DocumentSession {
 public:
  // What the open reads besides the document.
  enum class Reading {
    document,
    // The source's wording too, for format_once: from the walk the open makes of the tree
    // anyway, so that formatting need not walk the whole tree again for it.
    document_and_wording,
    // The body's share of the content inventory too, for content_report(): from that walk as well.
    document_and_inventory,
  };
  // Checks the name and reads the file; fails with ImportError_ like import_docx.
  static DocumentSession open(const std::string& path, Reading reading = Reading::document);

  DocumentSession(DocumentSession&&) noexcept;
  DocumentSession& operator=(DocumentSession&&) noexcept;
  ~DocumentSession();

  const ImportedDocument& imported() const { return imported_; }
  const std::string& src_path() const { return imported_.src_path; }
  // The source as read; nothing changes it.
  const docx::WordDocument& document() const;
  // The file's bytes as read.
  const std::string& source_bytes() const;
  // What the formatting leaves alone in the document, as core::build_content_report tells it;
  // the body's share as read at the open when the open was asked to.
  core::ContentReport content_report() const;

  // The candidates of the enabled analyzers, as analyze_document finds them.
  std::vector<core::FormattingCandidate> analyze(const nlohmann::ordered_json& style_options,
                                                 const nlohmann::ordered_json& enabled_rules) const;
  // The same candidates, handed to `sink` one analyzer's worth at a time.
  void analyze_each(const nlohmann::ordered_json& style_options, const nlohmann::ordered_json& enabled_rules,
                    const std::function<void(std::vector<core::FormattingCandidate>&&)>& sink) const;

  // A copy of the source formatted with the switched-on candidates and saved under a new
  // name. The copy is parsed from the bytes read at import; the file on disk is read only to
  // refuse a source that has vanished or changed since (its candidates would land elsewhere).
  // Fails with FormattingEngineError.
  formatting::FormattingResult format(const std::string& output_dir,
                                      const std::vector<core::FormattingCandidate>& candidates,
                                      const nlohmann::ordered_json& style_options = nlohmann::ordered_json::object()) const;
  // Whether the copy at `output_path` has the source's wording, compared with the source as
  // read at import. Fails with ImportError_ when the copy cannot be read.
  WordingCheck check_wording(const std::string& output_path) const;
  // Hears of the candidates and of what applying them gave, before they are let go.
  using AppliedCandidates =
      std::function<void(const std::vector<core::FormattingCandidate>&, const formatting::FormattingResult&)>;
  // Both at once for a caller that formats this document once and is done with it (the
  // command line): the parse kept from import is formatted itself rather than a copy of
  // it, and the candidates are let go once applied, before the copy is saved (`applied`
  // hears of them first). Afterwards the session holds no document and must not be used again.
  std::pair<formatting::FormattingResult, WordingCheck> format_once(
      const std::string& output_dir, std::vector<core::FormattingCandidate> candidates,
      const nlohmann::ordered_json& style_options = nlohmann::ordered_json::object(),
      const AppliedCandidates& applied = {}) &&;
  // The display model of the document as read, handed to `each` a paragraph at a time, in order.
  void display_model_each(const std::function<void(core::ParagraphStyle&&)>& each) const;
  // The display model of the document after the switched-on candidates, for a caller done
  // with the session (the command line's model): the formatters change the parse kept from
  // import itself, not a copy. Afterwards the session holds no document.
  // It is handed to `each` a paragraph at a time, in order, and never held whole.
  void virtual_model_once(const std::vector<core::FormattingCandidate>& candidates,
                          const std::function<void(core::ParagraphStyle&&)>& each) &&;
  // The same with tracked changes.
  formatting::TrackedResult format_tracked(const std::string& output_dir,
                                           const std::vector<core::FormattingCandidate>& candidates,
                                           const formatting::RevisionStamp& stamp) const;
  // Hears of the candidates and of the tracked result (the revision ids among it) before they are let go.
  using TrackedCandidates =
      std::function<void(const std::vector<core::FormattingCandidate>&, const formatting::TrackedResult&)>;
  // The same for a caller done with the session, with the wording check, as format_once: the
  // candidates are let go before the copy is saved (`applied` hears of them first).
  std::pair<formatting::TrackedResult, WordingCheck> format_tracked_once(
      const std::string& output_dir, std::vector<core::FormattingCandidate> candidates,
      const formatting::RevisionStamp& stamp, const TrackedCandidates& applied = {}) &&;

 private:
  DocumentSession(ImportedDocument imported, std::unique_ptr<docx::WordDocument> document);
  void check_source_unchanged() const;
  docx::WordDocument fresh_copy() const;
  // The parse kept from import, handed over; the session holds no document afterwards.
  docx::WordDocument take_document() &&;
  // The source's wording for the check of a copy; the one read at the open is handed over.
  Wording take_source_wording();

  ImportedDocument imported_;
  std::unique_ptr<docx::WordDocument> document_;
  std::optional<Wording> main_part_wording_;  // read at the open when asked for
  std::optional<docx::ContentInventory> body_inventory_;  // likewise
};

}  // namespace pactline::services
