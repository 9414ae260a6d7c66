#include "app/core/document_structure.h"

#include <array>

#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {
namespace {


// Labels that open a line of a signature block (after 甲/乙 or alone).
constexpr std::array<std::string_view, 10> SIGNATURE_LABELS = {
    "住所", "所在地", "名称", "商号", "代表者", "代表取締役", "氏名", "署名", "記名", "社名",
};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The rest of `s` after `prefix` starts with a blank, a tab or a colon (or is empty).
bool label_ends(std::string_view rest) {
  if (rest.empty()) return true;
  const char32_t c = text::first_char(rest);
  return text::is_space(c) || c == U'：' || c == U':';
}

bool is_party(char32_t c) { return c == U'甲' || c == U'乙' || c == U'丙' || c == U'丁'; }

// A short line that is no sentence: what may continue a signature block.
bool short_plain(std::string_view s) {
  return !text::more_than_lead_bytes(s, 40) && s.find("。") == std::string_view::npos && s.find("、") == std::string_view::npos;
}

}  // namespace

bool looks_signature_line(std::string_view text) {
  const std::string_view s = text::trim(text);
  if (s.empty() || text::more_than_lead_bytes(s, 80) || s.find("。") != std::string_view::npos) return false;
  for (std::string_view label : SIGNATURE_LABELS) {
    if (starts_with(s, label) && label_ends(s.substr(label.size()))) return true;
  }
  const char32_t first = text::first_char(s);
  std::size_t after_first = 0;
  text::decode_next(s, after_first);
  // 「甲　住所　…」「乙：」「甲」
  if (is_party(first)) {
    const std::string_view rest = s.substr(after_first);
    if (rest.empty()) return true;
    const char32_t next = text::first_char(rest);
    if (next == U'：' || next == U':' || next == U'\t') return true;
    if (text::is_space(next)) {
      const std::string_view body = text::trim_left(rest);
      for (std::string_view label : SIGNATURE_LABELS) {
        if (starts_with(body, label)) return true;
      }
      return short_plain(s) && !text::more_than_lead_bytes(body, 30);
    }
    return false;
  }
  // 「（甲）」「(乙)」
  if ((first == U'（' || first == U'(') && text::length(s) == 3) {
    std::size_t p = after_first;
    return is_party(text::decode_next(s, p));
  }
  // A seal at the end after blanks: 「代表取締役　甲野　一郎　　印」「甲野一郎　㊞」.
  const char32_t last = text::last_char(s);
  if ((last == U'印' || last == U'㊞') && short_plain(s)) {
    const std::string_view before = s.substr(0, s.size() - 3);
    return !before.empty() && text::is_space(text::last_char(before));
  }
  return false;
}

DocumentStructure::DocumentStructure(const std::vector<std::string>& texts)
    : DocumentStructure(texts.size(), [&](std::size_t i) { return std::string_view(texts[i]); }) {}

DocumentStructure::DocumentStructure(std::size_t count, const std::function<std::string_view(std::size_t)>& text_of) {
  lines_.reserve(count);
  std::vector<bool> signature(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = text_of(i);
    lines_.push_back(read_line(text));
    if (lines_.back().kind == LineKind::BODY && looks_signature_line(text)) signature[i] = true;
  }
  // The block goes on over short lines that are no sentence (an address on a second line, a
  // name alone) and over single empty lines between its parts.
  for (std::size_t i = 0; i < count; ++i) {
    if (!signature[i]) continue;
    for (std::size_t j = i + 1; j < count && !signature[j]; ++j) {
      if (lines_[j].kind != LineKind::BODY || !short_plain(text::trim(text_of(j)))) break;
      signature[j] = true;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (signature[i]) lines_[i].kind = LineKind::SIGNATURE;
  }
  // The title: the first line with text, when it is short, no sentence and no other structure.
  for (std::size_t i = 0; i < count; ++i) {
    if (lines_[i].kind == LineKind::EMPTY) continue;
    const std::string_view t = text::trim(text_of(i));
    if (lines_[i].kind == LineKind::BODY && !text::more_than_lead_bytes(t, 60) && t.find("。") == std::string_view::npos &&
        t.find("、") == std::string_view::npos) {
      lines_[i].kind = LineKind::TITLE;
    }
    break;
  }
  // イ after ア is gojūon, not iroha: a list takes the family of its first item.
  MarkerFamily last_kana = MarkerFamily::NONE;
  for (LineStructure& line : lines_) {
    if (line.kind != LineKind::ITEM) continue;
    if (line.marker == MarkerFamily::KATAKANA || line.marker == MarkerFamily::IROHA) {
      if (line.number == 1) last_kana = MarkerFamily::KATAKANA;        // ア starts a gojūon list
      else if (line.number == 2 && last_kana != MarkerFamily::KATAKANA) last_kana = MarkerFamily::IROHA;  // イ first
      if (last_kana != MarkerFamily::NONE) line.marker = last_kana;
    }
  }
  article_at_.assign(count, -1);
  int current = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const LineKind k = lines_[i].kind;
    if (k == LineKind::ARTICLE) current = static_cast<int>(i);
    else if (k == LineKind::DIVISION || k == LineKind::SUPPLEMENTARY || k == LineKind::SIGNATURE) current = -1;
    article_at_[i] = current;
  }
}

std::optional<std::size_t> DocumentStructure::article_of(std::size_t index) const {
  if (index >= article_at_.size() || article_at_[index] < 0) return std::nullopt;
  return static_cast<std::size_t>(article_at_[index]);
}

std::optional<std::size_t> DocumentStructure::caption_of(std::size_t heading) const {
  for (std::size_t i = heading; i-- > 0;) {
    if (lines_[i].kind == LineKind::EMPTY) continue;
    if (lines_[i].kind == LineKind::CAPTION) return i;
    return std::nullopt;
  }
  return std::nullopt;
}

bool DocumentStructure::stands_alone(const LineStructure& line) {
  switch (line.kind) {
    case LineKind::ARTICLE:
      return !line.inline_body;
    case LineKind::DIVISION:
    case LineKind::SUPPLEMENTARY:
    case LineKind::CAPTION:
    case LineKind::APPENDIX:
    case LineKind::KI:
    case LineKind::IJOU:
    case LineKind::TITLE:
    case LineKind::SIGNATURE:
    case LineKind::DATE:
      return true;
    default:
      return false;
  }
}

std::string article_label(const DocumentStructure& structure, std::size_t index,
                          const std::function<std::string_view(std::size_t)>& text_of) {
  const auto heading = structure.article_of(index);
  if (!heading) return {};
  const LineStructure& line = structure[*heading];
  const std::string_view text = text_of(*heading);
  // As structure reads it: 「第 1 条（目的）」 pasted reads 「第1条（目的）」.
  std::string label(StructuralView(text.substr(line.head_begin, line.title_end - line.head_begin)).text());
  if (line.inline_body && line.title_end == line.number_end) {
    // Statute style: the caption stands on the line before.
    if (const auto caption = structure.caption_of(*heading)) label += StructuralView(text_of(*caption)).text();
  }
  return label;
}

}  // namespace pactline::core
