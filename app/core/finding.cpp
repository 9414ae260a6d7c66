/*
 * Formats findings, article numbers and variant counts as Japanese text for messages.
 */
#include "app/core/finding.h"

namespace pactline::core {

std::string findings_heading(std::size_t count) { return "確認事項：" + std::to_string(count) + " 件"; }

std::string finding_line(const Finding& finding) {
  // Without a paragraph there is no place to name, and front() on an empty vector would be
  // undefined.
  if (finding.paragraphs.empty()) return finding.message;
  return "［段落 " + std::to_string(finding.paragraphs.front() + 1) + "］" + finding.message;
}

std::string article_label(long number, const std::vector<long>& branch) {
  std::string out = "第" + std::to_string(number) + "条";
  // Each branch number adds its own の part: 3 with {2, 1} gives 第3条の2の1.
  for (long b : branch) out += "の" + std::to_string(b);
  return out;
}

std::string variant_counts_text(const std::vector<VariantCount>& variants) {
  std::string out;
  for (const auto& v : variants) {
    if (!out.empty()) out += "、";
    out += v.label + " " + std::to_string(v.count) + " 件";
  }
  return out;
}

}  // namespace pactline::core
