/*
 * Tells which paragraphs depend on tabs, a hanging indent, a signature layout or wide gaps for
 * their look. The records made from the document go one by one through four tests, and each test
 * that holds adds its reason. No test stops the others, so one paragraph can carry several
 * reasons, and a single one is enough to protect it.
 */
#include "app/services/analyzers/layout_protection_analyzer.h"

#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/text_search.h"
#include "app/utils/utf8.h"

namespace pactline::analyzers {

std::vector<ProtectionInfo> LayoutProtectionAnalyzer::analyze(const docx::WordDocument& document) const {
  std::vector<ProtectionInfo> out;
  const ParagraphRecords records(document);
  out.reserve(records.size());
  for (const ParagraphRecord& p : records) out.push_back(protection(p));
  return out;
}

ProtectionInfo LayoutProtectionAnalyzer::protection(const ParagraphRecord& p) {
  ProtectionInfo info;
  // The runs' texts are stretches of the paragraph's: its text answers for them too.
  const bool tab = p.text.view().find('\t') != std::string_view::npos || p.tab_stop_count > 0;
  // The order of these tests is the priority: primary_reason() returns the first entry.
  if (tab) info.reasons.emplace_back("tab");
  // An indent that is not set counts as 0, so it is not hanging.
  if (p.first_line_indent_emu().value_or(0) < 0) info.reasons.emplace_back("hanging");
  if (_looks_signature(p.text)) info.reasons.emplace_back("signature");
  if (_looks_alignment(p.text)) info.reasons.emplace_back("alignment");
  info.is_protected = !info.reasons.empty();
  return info;
}

bool LayoutProtectionAnalyzer::_has_tab(const docx::Paragraph& paragraph, std::string_view text) {
  if (text.find('\t') != std::string_view::npos) return true;
  for (const docx::Run& r : paragraph.runs()) {
    if (r.text().find('\t') != std::string_view::npos) return true;
  }
  return paragraph.tab_stop_count() > 0;
}

bool LayoutProtectionAnalyzer::_has_hanging_indent(const docx::Paragraph& paragraph) {
  const auto first_line = paragraph.first_line_indent_emu();
  return first_line && *first_line < 0;
}

bool LayoutProtectionAnalyzer::_looks_signature(std::string_view text) {
  static const text::Regex company(RE_COMPANY);
  static const text::Regex body(NORMAL_BODY_RE);
  static const text::NeedleSet strong(SIGNATURE_STRONG);
  static const text::NeedleSet company_marks(COMPANY_MARKS);
  static const text::NeedleSet light(SIGNATURE_LIGHT);
  const std::string_view s = text::trim(text);
  if (s.empty()) return false;
  // Strong marks decide at any length, before the body wording is looked at.
  if (strong.found_in(s)) return true;
  if (company_marks.found_in(s) && company.search(s)) return true;
  if (!text::longer_than(s, 30) && light.found_in(s)) return !body.search(s);
  return false;
}

bool LayoutProtectionAnalyzer::_looks_alignment(std::string_view text) {
  static const text::Regex gap(RE_GAP4_PLUS);
  const std::string_view s = text::trim(text);
  if (s.empty()) return false;
  if (text::longer_than(s, 50)) return false;
  // Searches the untrimmed text, so four leading spaces count as a gap, while the length limit
  // ignores them.
  return gap.search(text);
}

}  // namespace pactline::analyzers
