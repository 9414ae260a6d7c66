#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/candidate.h"
#include "app/core/display_model.h"

// What a reader is told about one proposal: what it changes, its state, and the article it
// belongs to. The proposal list, the markers' tooltips and the change list share these.
namespace pactline::core {

// 「ＭＳ ゴシック → ＭＳ 明朝」, 「14pt → 10.5pt」, 「行間 1.0 → 1.15」, the joined text,
// 「空段落を削除」, 「空白 3 字を削除」 …
std::string change_summary(const FormattingCandidate& candidate);

// 対象 (switched on), 除外 (switched off) or 保護 (protected, not yet confirmed).
enum class ProposalState { included, excluded, locked };
ProposalState proposal_state(const FormattingCandidate& candidate);
std::string_view state_label(ProposalState state);

// For each paragraph, the article it stands in: 「第3条（秘密保持）」, "" before the first article.
std::vector<std::string> article_labels(const std::vector<ParagraphStyle>& paragraphs);

// The first `max_chars` characters of `text`, with "…" when it was longer.
std::string excerpt_of(std::string_view text, std::size_t max_chars);

}  // namespace pactline::core
