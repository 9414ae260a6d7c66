/*
 * Reads a Word file into plain paragraph texts, runs the analyzer over a document, and turns the
 * candidate counts into lines for display. Import goes through a document session, while analysis
 * opens the path again by itself, so neither needs the other to have run. The summary takes only
 * the paragraph count from the import; the rest comes from a tally of the candidates.
 */
#include "app/services/import_service.h"

#include <filesystem>

#include "app/core/protection_labels.h"
#include "app/docx/document.h"
#include "app/services/document_session.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"

namespace pactline::services {

namespace fs = std::filesystem;

std::string ImportedDocument::joined_text() const {
  std::string out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // The separator goes before each paragraph but the first, so "a", "", "b" gives "a\n\nb" with
    // no trailing line feed.
    if (i) out += '\n';
    out += paragraphs[i];
  }
  return out;
}

ImportedDocument import_docx(const std::string& path) {
  DocumentSession session = DocumentSession::open(path);
  ImportedDocument imported = session.imported();
  imported.paragraphs.reserve(imported.paragraph_count);
  // The session ends with this function, so the texts are taken out of its document here.
  for (const docx::Paragraph& p : session.document().paragraphs()) imported.paragraphs.push_back(p.text());
  return imported;
}

std::vector<core::FormattingCandidate> analyze_document(const std::string& src_path,
                                                        const nlohmann::ordered_json& style_options,
                                                        const nlohmann::ordered_json& enabled_rules) {
  // Optional so that the document outlives the try block: only a failure to open becomes
  // ImportError_, while an exception from the analyzer passes through unchanged.
  std::optional<docx::WordDocument> document;
  try {
    document.emplace(docx::WordDocument::open(src_path));
  } catch (const std::exception& e) {
    logging::log_error_with_details("docx 解析失敗: " + src_path, e);
    throw ImportError_(std::string("ファイルを解析できませんでした: ") + e.what());
  }
  auto candidates = analyzers::DocumentAnalyzer().analyze(*document, style_options, enabled_rules);
  logging::get_logger().info("候補検出: {} 件", candidates.size());
  return candidates;
}

std::vector<std::string> format_summary_lines(const ImportedDocument& imported,
                                              const std::vector<core::FormattingCandidate>& candidates) {
  return format_summary_lines(imported, core::CandidateTally(candidates));
}

std::vector<std::string> format_summary_lines(const ImportedDocument& imported, const core::CandidateTally& tally) {
  const core::CandidateSummary& summary = tally.summary();
  std::vector<std::string> lines;
  lines.push_back("段落数: " + std::to_string(imported.paragraph_count));
  lines.push_back("検出候補: " + std::to_string(summary.total) + " 件 （対象 " + std::to_string(summary.enabled) +
                  " / 除外 " + std::to_string(summary.disabled) + "）");
  if (tally.locked_paragraphs() != 0) {
    lines.push_back("保護候補：" + std::to_string(tally.locked_paragraphs()) + " 件");
    // Once a paragraph is locked, all four reasons are listed in this order, even those with a
    // count of 0; a key without a label is shown as it is.
    for (const char* key : {"alignment", "signature", "tab", "hanging"}) {
      const auto label = core::protection_label(key);
      lines.push_back("\u3000・" + std::string(label ? *label : key) + "：" + std::to_string(tally.reason_count(key)) +
                      " 件");
    }
  }
  lines.emplace_back();
  if (summary.total == 0) {
    lines.emplace_back("整形候補は検出されませんでした。");
    return lines;
  }
  lines.emplace_back("内訳:");
  // The outer loop sets the order of the lines, whatever order per_type has; a type missing from
  // per_type gets no line.
  for (core::CandidateType t : core::ALL_CANDIDATE_TYPES) {
    for (const auto& [type, count] : summary.per_type) {
      if (type != t) continue;
      lines.push_back("  ・" + std::string(core::label_of(t)) + ": " + std::to_string(count.total) + " 件 （対象 " +
                      std::to_string(count.enabled) + "）");
    }
  }
  return lines;
}

}  // namespace pactline::services
