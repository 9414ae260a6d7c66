#include "app/services/document_session.h"

#include <filesystem>
#include <new>
#include <stdexcept>

#include "app/services/formatting/virtual_model.h"
#include "app/docx/document.h"
#include "app/docx/package.h"
#include "app/services/analyzers/document_analyzer.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"

namespace pactline::services {

DocumentSession::DocumentSession(ImportedDocument imported, std::unique_ptr<docx::WordDocument> document)
    : imported_(std::move(imported)), document_(std::move(document)) {}
DocumentSession::DocumentSession(DocumentSession&&) noexcept = default;
DocumentSession& DocumentSession::operator=(DocumentSession&&) noexcept = default;
DocumentSession::~DocumentSession() = default;

DocumentSession DocumentSession::open(const std::string& path, Reading reading) {
  if (!file_utils::is_docx(path)) throw ImportError_("docxファイルを選択してください。");
  std::unique_ptr<docx::WordDocument> document;
  std::optional<OpenedPartWording> wording;
  std::optional<docx::BodyInventoryReader> inventory;
  docx::NodeVisitor* visitor = nullptr;
  if (reading == Reading::document_and_wording) visitor = &wording.emplace();
  if (reading == Reading::document_and_inventory) visitor = &inventory.emplace();
  try {
    document = std::make_unique<docx::WordDocument>(docx::WordDocument::open(path, visitor));
  } catch (const std::bad_alloc&) {
    throw;  // told as a full memory, not as a file that cannot be opened
  } catch (const std::exception& e) {
    logging::log_error_with_details("docx 読み込み失敗: " + path, e);
    throw ImportError_(std::string("ファイルを開けませんでした: ") + e.what());
  }
  ImportedDocument imported;
  imported.src_path = path;
  imported.file_name = file_utils::path_string(file_utils::u8path(path).filename());
  // The texts themselves are read by whoever needs them, from the document.
  imported.paragraph_count = document->paragraph_count();
  // The size of what was read, not of what the file may hold a moment later.
  imported.file_size = document->package().data().size();
  logging::get_logger().info("取り込み完了: {} (段落数={})", imported.file_name, imported.paragraph_count);
  DocumentSession session(std::move(imported), std::move(document));
  if (wording) session.main_part_wording_ = wording->take();
  if (inventory) session.body_inventory_ = inventory->take();
  return session;
}

core::ContentReport DocumentSession::content_report() const {
  if (!body_inventory_) return core::build_content_report(document());
  return core::ContentReport{docx::read_content_inventory(document(), *body_inventory_)};
}

const docx::WordDocument& DocumentSession::document() const {
  // Formatting once (or the model once) hands the document over; nothing may read it afterwards.
  if (!document_) throw std::logic_error("document session used after its document was handed over");
  return *document_;
}

const std::string& DocumentSession::source_bytes() const { return document().package().data(); }

std::vector<core::FormattingCandidate> DocumentSession::analyze(const nlohmann::ordered_json& style_options,
                                                                const nlohmann::ordered_json& enabled_rules) const {
  auto candidates = analyzers::DocumentAnalyzer().analyze(document(), style_options, enabled_rules);
  logging::get_logger().info("候補検出: {} 件", candidates.size());
  return candidates;
}

void DocumentSession::analyze_each(const nlohmann::ordered_json& style_options,
                                   const nlohmann::ordered_json& enabled_rules,
                                   const std::function<void(std::vector<core::FormattingCandidate>&&)>& sink) const {
  std::size_t count = 0;
  analyzers::DocumentAnalyzer().analyze_each(document(), style_options, enabled_rules, [&](auto&& found) {
    count += found.size();
    sink(std::move(found));
  });
  logging::get_logger().info("候補検出: {} 件", count);
}

void DocumentSession::check_source_unchanged() const {
  std::string bytes;
  try {
    bytes = file_utils::read_file(file_utils::u8path(imported_.src_path), docx::MAX_SOURCE_BYTES);
  } catch (const std::exception& e) {
    logging::log_error_with_details("元ファイルの再確認に失敗: " + imported_.src_path, e);
    throw formatting::FormattingEngineError("docx を開けませんでした: ファイルを読み込めませんでした。");
  }
  if (bytes != source_bytes()) {
    logging::get_logger().warn("取り込み後に元ファイルが変更されています: {}", imported_.src_path);
    throw formatting::FormattingEngineError(
        "取り込んだ後に元のファイルが変更されています。もう一度取り込んでから整形してください。");
  }
}

namespace {

// The saved copy as it is on disk, which is what the wording check vouches for.
std::string read_saved_copy(const std::string& output_path) {
  try {
    return file_utils::read_file(file_utils::u8path(output_path));
  } catch (const std::exception& e) {
    logging::log_error_with_details("文言の照合のための読み込み失敗: " + output_path, e);
    throw ImportError_("ファイルを開けませんでした: 文言の照合のためにファイルを読み込めませんでした。");
  }
}

}  // namespace

WordingCheck DocumentSession::check_wording(const std::string& output_path) const {
  const Wording source_wording =
      main_part_wording_ ? document_wording(document(), *main_part_wording_) : document_wording(document());
  return check_wording_against(source_wording, read_saved_copy(output_path));
}

// The parse kept from import is never changed, so a deep copy of it is the document a new
// parse of the same bytes would give, at a fraction of the cost.
docx::WordDocument DocumentSession::fresh_copy() const { return document().clone(); }

formatting::FormattingResult DocumentSession::format(const std::string& output_dir,
                                                     const std::vector<core::FormattingCandidate>& candidates,
                                                     const nlohmann::ordered_json& style_options) const {
  check_source_unchanged();
  return formatting::FormattingEngine(style_options)
      .save_formatted(fresh_copy(), imported_.src_path, output_dir, candidates);
}

docx::WordDocument DocumentSession::take_document() && {
  document();  // refuses a session already spent
  docx::WordDocument taken = std::move(*document_);
  document_.reset();
  return taken;
}

void DocumentSession::display_model_each(const std::function<void(core::ParagraphStyle&&)>& each) const {
  for (const docx::Paragraph& p : document().paragraphs()) each(core::display_style(p));
}

void DocumentSession::virtual_model_once(const std::vector<core::FormattingCandidate>& candidates,
                                         const std::function<void(core::ParagraphStyle&&)>& each) && {
  docx::WordDocument document = std::move(*this).take_document();
  formatting::apply_to_copy_each(document, candidates, each);
}

Wording DocumentSession::take_source_wording() {
  // Read at the open, from the same tree, when the open was asked to.
  Wording wording = main_part_wording_ ? document_wording(document(), std::move(*main_part_wording_))
                                       : document_wording(document());
  main_part_wording_.reset();
  return wording;
}

std::pair<formatting::FormattingResult, WordingCheck> DocumentSession::format_once(
    const std::string& output_dir, std::vector<core::FormattingCandidate> candidates,
    const nlohmann::ordered_json& style_options, const AppliedCandidates& applied) && {
  check_source_unchanged();
  const Wording source_wording = take_source_wording();
  // Nothing has changed the parse kept from import, so it is the fresh copy itself; its
  // memory serves the check once the copy is saved.
  docx::WordDocument copy = std::move(*this).take_document();
  formatting::FormattingResult result = formatting::FormattingEngine(style_options).apply(copy, candidates);
  if (applied) applied(candidates, result);
  // A long contract's candidates take as much memory as the serialized copy: they go first.
  std::vector<core::FormattingCandidate>().swap(candidates);
  formatting::FormattingEngine::save_applied(std::move(copy), imported_.src_path, output_dir, result);
  WordingCheck check = check_wording_against(source_wording, read_saved_copy(result.output_path));
  return {std::move(result), std::move(check)};
}

formatting::TrackedResult DocumentSession::format_tracked(const std::string& output_dir,
                                                          const std::vector<core::FormattingCandidate>& candidates,
                                                          const formatting::RevisionStamp& stamp) const {
  check_source_unchanged();
  return formatting::save_tracked(fresh_copy(), imported_.src_path, output_dir, candidates, stamp);
}

std::pair<formatting::TrackedResult, WordingCheck> DocumentSession::format_tracked_once(
    const std::string& output_dir, std::vector<core::FormattingCandidate> candidates,
    const formatting::RevisionStamp& stamp, const TrackedCandidates& applied) && {
  check_source_unchanged();
  const Wording source_wording = take_source_wording();
  // As in format_once: the parse kept from import is the copy, not a second tree beside it,
  // and the candidates go before the copy, grown by its revisions, is serialized.
  docx::WordDocument copy = std::move(*this).take_document();
  formatting::TrackedResult result = formatting::apply_all_tracked(copy, candidates, stamp);
  if (applied) applied(candidates, result);
  std::vector<core::FormattingCandidate>().swap(candidates);
  formatting::save_applied_tracked(std::move(copy), imported_.src_path, output_dir, result);
  WordingCheck check = check_wording_against(source_wording, read_saved_copy(result.result.output_path));
  return {std::move(result), std::move(check)};
}

}  // namespace pactline::services
