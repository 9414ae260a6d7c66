/*
 * Builds one outline of the paragraph texts, passes it to each check in turn and joins their
 * findings into one list.
 */
#include "app/services/checks/contract_checker.h"

#include "app/docx/document.h"
#include "app/services/checks/contract_outline.h"
#include "app/utils/logger.h"

namespace pactline::checks {

std::vector<core::Finding> check_contract(const std::vector<std::string>& paragraph_texts) {
  // The outline refers to `paragraph_texts` instead of copying it, so the texts must stay alive
  // until the last check returns.
  const ContractOutline outline = outline_contract(paragraph_texts);
  std::vector<core::Finding> findings;
  // The order of this list is the order of the groups in the result.
  for (auto* check : {check_article_numbering, check_citations, check_hand_numbering, check_notation, check_definitions}) {
    auto found = check(outline);
    findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  logging::get_logger().info("確認事項: {} 件", findings.size());
  return findings;
}

std::vector<core::Finding> check_contract(const docx::WordDocument& document) {
  std::vector<std::string> texts;
  texts.reserve(document.paragraph_count());
  // One text per paragraph, in order, keeps the paragraph numbers in the findings equal to
  // positions in the document.
  for (const docx::Paragraph& p : document.paragraphs()) texts.push_back(p.text());
  return check_contract(texts);
}

}  // namespace pactline::checks
