#include "app/services/formatting/engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/docx/document.h"
#include "app/services/formatting/formatters.h"
#include "app/services/output_service.h"
#include "app/utils/file_utils.h"
#include "app/utils/logger.h"
#include "app/utils/parallel.h"

namespace pactline::formatting {

int FormattingResult::applied_for(core::CandidateType type) const {
  for (const auto& [t, n] : applied_by_type) {
    if (t == type) return n;
  }
  return 0;
}

std::vector<std::string> FormattingResult::summary_lines() const {
  std::vector<std::string> lines;
  for (core::CandidateType t : core::ALL_CANDIDATE_TYPES) {
    lines.push_back(std::string(core::label_of(t)) + "：" + std::to_string(applied_for(t)) + "件");
  }
  return lines;
}

namespace {

// Stable order by paragraph index, ascending or descending. The indices are paragraphs of
// one document: placed by a count per index where they lie no wider apart than the document
// and the list, each candidate read once; a comparison sort otherwise (stale or made-up indices).
void order_by_paragraph(std::vector<const core::FormattingCandidate*>& list, bool descending,
                        std::size_t paragraph_count) {
  if (list.size() < 2) return;
  std::vector<std::int64_t> keys(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    keys[i] = descending ? -std::int64_t{list[i]->paragraph_index} : list[i]->paragraph_index;
  }
  const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
  const std::int64_t lo = *lowest;
  const auto span = static_cast<std::uint64_t>(*highest - lo) + 1;
  if (span > paragraph_count + list.size() + 1024) {
    std::stable_sort(list.begin(), list.end(), [descending](const auto* a, const auto* b) {
      return descending ? a->paragraph_index > b->paragraph_index : a->paragraph_index < b->paragraph_index;
    });
    return;
  }
  std::vector<std::size_t> next(static_cast<std::size_t>(span) + 1, 0);
  for (const std::int64_t key : keys) ++next[static_cast<std::size_t>(key - lo) + 1];
  for (std::size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
  std::vector<const core::FormattingCandidate*> ordered(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) ordered[next[static_cast<std::size_t>(keys[i] - lo)]++] = list[i];
  list.swap(ordered);
}

}  // namespace

void order_removals(std::vector<const core::FormattingCandidate*>& removals, std::size_t paragraph_count) {
  order_by_paragraph(removals, true, paragraph_count);
}

FormattingResult apply_all(docx::WordDocument& document, const std::vector<core::FormattingCandidate>& candidates,
                           const AppliedObserver& after_each, const Applier& applier) {
  FormattingResult result;
  std::array<int, core::ALL_CANDIDATE_TYPES.size()> per_type{};
  std::vector<const core::FormattingCandidate*> destructive;
  result.applied_ids.reserve(candidates.size());  // a growing list of ids would be held twice at its peak
  auto apply = [&](const core::FormattingCandidate& c) {
    const bool applied = applier ? applier(document, c) : apply_candidate(document, c);
    if (applied) {
      ++result.applied;
      result.applied_ids.push_back(c.id);
      ++per_type[core::index_of(c.candidate_type)];
    } else {
      ++result.failed;
    }
    if (after_each) after_each(c, applied);
  };
  {
    // Until the joins and removals below, only run-level formatters change run lists.
    std::optional<ScopedRunCache> runs;
    if (!applier) runs.emplace();
    std::vector<const core::FormattingCandidate*> in_place;
    in_place.reserve(candidates.size());
    for (const auto& c : candidates) {
      if (!c.enabled) {
        ++result.skipped_disabled;
      } else if (core::is_destructive(c.candidate_type)) {
        destructive.push_back(&c);
      } else {
        in_place.push_back(&c);
      }
    }
    // Each of these formatters changes its own paragraph and nothing else, so taking them
    // paragraph by paragraph (in list order within one) gives the same document while the
    // tree is walked once, not once per kind: on a long contract most of the time went to
    // fetching nodes long out of the cache. A custom applier keeps list order: tracked
    // changes number their revisions as they come.
    if (!applier) order_by_paragraph(in_place, false, document.paragraph_count());
    for (const auto* c : in_place) apply(*c);
  }
  order_removals(destructive, document.paragraph_count());
  for (const auto* c : destructive) apply(*c);

  for (core::CandidateType t : core::ALL_CANDIDATE_TYPES) {
    if (per_type[core::index_of(t)] > 0) result.applied_by_type.emplace_back(t, per_type[core::index_of(t)]);
  }
  return result;
}

FormattingEngine::FormattingEngine(nlohmann::ordered_json style_options)
    : style_options_(style_options.is_object() ? std::move(style_options) : nlohmann::ordered_json::object()) {}

std::string save_under_new_name(const docx::WordDocument& document, const std::string& src_path,
                                const std::string& output_dir, const std::string& suffix) {
  std::string base;
  std::string wanted;
  try {
    base = services::output_base_path(src_path, output_dir, suffix);
    wanted = services::_ensure_unique(base);
  } catch (const std::filesystem::filesystem_error& e) {
    // The folder could not be made (a file of that name, no permission...): say so plainly.
    logging::log_error_with_details("保存先フォルダの作成失敗: " + output_dir, e);
    throw FormattingEngineError("保存先フォルダを用意できませんでした（" + file_utils::describe_error(e.code()) +
                                "）。保存先の設定を確認してください。");
  }
  try {
    return document.save_new(wanted, base);
  } catch (const std::exception& e) {
    throw FormattingEngineError(std::string("保存に失敗しました: ") + e.what());
  }
}

docx::WordDocument open_unchanged_source(const std::string& src_path, const std::string& source_digest) {
  std::optional<docx::WordDocument> document;
  try {
    document.emplace(docx::WordDocument::open(src_path));
  } catch (const std::exception& e) {
    throw FormattingEngineError(std::string("docx を開けませんでした: ") + e.what());
  }
  if (!source_digest.empty() && document->source_digest() != source_digest) {
    logging::get_logger().warn("取り込み後に元ファイルが変更されています: {}", src_path);
    throw FormattingEngineError(
        "取り込んだ後に元のファイルが変更されています。もう一度取り込んでから整形してください。");
  }
  return std::move(*document);
}

FormattingResult FormattingEngine::apply_and_save(const std::string& src_path, const std::string& output_dir,
                                                  const std::vector<core::FormattingCandidate>& candidates,
                                                  const std::string& source_digest) const {
  return save_formatted(open_unchanged_source(src_path, source_digest), src_path, output_dir, candidates);
}

FormattingResult FormattingEngine::apply(docx::WordDocument& document,
                                         const std::vector<core::FormattingCandidate>& candidates) const {
  return apply_all(document, candidates);
}

void FormattingEngine::save_applied(docx::WordDocument document, const std::string& src_path,
                                    const std::string& output_dir, FormattingResult& result) {
  // What the analysis and the candidates held is free by now but still resident, scattered
  // among what lives on; handed back, it does not add to the save's peak.
  parallel::release_free_memory();
  result.output_path = save_under_new_name(document, src_path, output_dir, services::OUTPUT_SUFFIX);
  logging::get_logger().info("整形完了: applied={}, skipped_disabled={}, failed={}, dst={}", result.applied,
                             result.skipped_disabled, result.failed, result.output_path);
}

FormattingResult FormattingEngine::save_formatted(docx::WordDocument document, const std::string& src_path,
                                                  const std::string& output_dir,
                                                  const std::vector<core::FormattingCandidate>& candidates) const {
  FormattingResult result = apply(document, candidates);
  save_applied(std::move(document), src_path, output_dir, result);
  return result;
}

}  // namespace pactline::formatting
