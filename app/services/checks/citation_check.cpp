// Citations of articles: 第N条 (第N条第M項, 第N条第M項第K号) that point at no article, and
// 前条 / 次条 where there is no article before or after.
#include <algorithm>
#include <map>
#include <set>

#include "app/services/checks/contract_outline.h"
#include "app/utils/regex.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::checks {
namespace {

// Blanks inside the number are tolerated: text copied out of a PDF reads 「第 ６６　８ 条」, 「第 12 条の 4」.
// A branch number must not run on into a word (第5条の一部 is no branch); 第 after it begins
// the 項 of the citation (第70条の3第3項). Kanji by code points: \p{Han} takes in 「、」 too.
constexpr std::string_view CITATION_PATTERN =
    "第[\\s　]*([\\d０-９一二三四五六七八九十百千〇零](?:[\\s　]*[\\d０-９一二三四五六七八九十百千〇零])*)[\\s　]*条"
    "((?:の[\\s　]*[\\d０-９一二三四五六七八九十百千〇零](?:[\\s　]*[\\d０-９一二三四五六七八九十百千〇零])*"
    "(?!(?!第)[\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}々]))*)";

const text::Regex& citation_regex() {
  static const text::Regex re(CITATION_PATTERN);
  return re;
}

// Words after which 第N条 still means this contract's article.
constexpr std::string_view OWN_PREFIXES[] = {"本契約", "本契約書", "本規約", "本約款", "本書", "本覚書", "本合意書",
                                             "本規程", "本細則", "上記", "前記", "下記", "後記", "乃至", "各"};

bool is_kanji(char32_t cp) { return (cp >= 0x3400 && cp <= 0x9FFF) || cp == U'々'; }

// A letter, katakana, kanji or closing bracket: what ends the name of another text.
bool is_word_char(char32_t cp) {
  return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || (cp >= U'Ａ' && cp <= U'ｚ') ||
         (cp >= 0x30A0 && cp <= 0x30FF) ||  // katakana
         is_kanji(cp) || cp == U'）' || cp == U')';
}

// 民法第415条, 同法第2条, 基本契約第3条, 「（昭和…号）第5条」: an article of another text.
// Only the text from `from` on counts: a heading's own number is no name of a text.
bool cites_other_text(std::string_view text, std::size_t from, std::size_t begin) {
  std::string_view before = text::trim_right(text.substr(from, begin - from));
  if (before.empty()) return false;
  if (!is_word_char(text::last_char(before))) return false;
  for (std::string_view prefix : OWN_PREFIXES) {
    if (!before.ends_with(prefix)) continue;
    // 本契約 but not 基本契約.
    const std::string_view rest = before.substr(0, before.size() - prefix.size());
    if (rest.empty() || !is_kanji(text::last_char(rest))) return false;
  }
  return true;
}

std::optional<ArticleKey> cited_key(const text::Regex::Match& m) {
  const auto number = read_spaced_numeral(m.groups.at(0).value_or(std::string_view{}));
  if (!number) return std::nullopt;
  ArticleKey key{*number, {}};
  std::string_view branch = m.groups.size() > 1 ? m.groups[1].value_or(std::string_view{}) : std::string_view{};
  constexpr std::string_view NO = "の";
  while (!branch.empty()) {
    branch.remove_prefix(NO.size());
    const std::size_t next = branch.find(NO);
    const auto value = read_spaced_numeral(branch.substr(0, next));
    if (!value) return std::nullopt;
    key.branch.push_back(*value);
    branch = next == std::string_view::npos ? std::string_view{} : branch.substr(next);
  }
  return key;
}

// Where `word` first stands in `text` not followed by `not_before`, or npos.
std::size_t find_word(std::string_view text, std::string_view word, std::string_view not_before) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
    const std::string_view rest = text.substr(at + word.size());
    if (not_before.empty() || rest.substr(0, not_before.size()) != not_before) return at;
  }
  return std::string_view::npos;
}

bool is_numeral_char(char32_t c) {
  switch (c) {
    case U'〇': case U'零': case U'一': case U'二': case U'三': case U'四': case U'五':
    case U'六': case U'七': case U'八': case U'九': case U'十': case U'百': case U'千':
      return true;
    default:
      return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９');
  }
}

// The words that go on with a list of citations: 「第27条及び第28条」「第5条第1項、第6条」
// 「第7条の6から第7条の9まで」「第85条（第1号に係る部分に限る。）、第86条」.
constexpr std::string_view CHAIN_WORDS[] = {"及び", "並びに", "又は", "若しくは", "、", "，", "・", "から", "まで",
                                            "同条", "同項", "同号", "ただし書", "前段", "後段", "本文", "各号"};

// Whether the text between two citations only goes on with the list the first one opens, so
// that the second names an article of the same text as the first.
bool only_chain(std::string_view gap) {
  std::size_t pos = 0;
  while (pos < gap.size()) {
    std::size_t next = pos;
    const char32_t c = text::decode_next(gap, next);
    if (text::is_space(c)) {
      pos = next;
      continue;
    }
    if (c == U'（' || c == U'(') {
      // A bracketed remark, whatever it says, nested brackets included.
      int depth = 1;
      while (next < gap.size() && depth > 0) {
        const char32_t d = text::decode_next(gap, next);
        if (d == U'（' || d == U'(') ++depth;
        else if (d == U'）' || d == U')') --depth;
      }
      if (depth > 0) return false;
      pos = next;
      continue;
    }
    if (c == U'第') {
      // 第1項, 第2号 (blanks inside as a PDF copy leaves them).
      std::size_t q = next;
      bool digits = false;
      while (q < gap.size()) {
        std::size_t r = q;
        const char32_t d = text::decode_next(gap, r);
        if (is_numeral_char(d)) digits = true;
        else if (!text::is_space(d)) break;
        q = r;
      }
      std::size_t r = q;
      const char32_t unit = q < gap.size() ? text::decode_next(gap, r) : 0;
      if (!digits || !(unit == U'項' || unit == U'号' || unit == U'章' || unit == U'節' || unit == U'款' || unit == U'編')) {
        return false;
      }
      pos = r;
      continue;
    }
    bool word = false;
    for (std::string_view w : CHAIN_WORDS) {
      if (gap.substr(pos, w.size()) == w) {
        pos += w.size();
        word = true;
        break;
      }
    }
    if (!word) return false;
  }
  return true;
}

}  // namespace

std::vector<core::Finding> check_citations(const ContractOutline& outline) {
  // Without a single recognised heading there is nothing to hold the citations against.
  if (outline.articles.empty()) return {};
  const ArticleNumbers existing(outline.articles);

  struct Missing {
    std::string as_written;
    std::vector<int> paragraphs;
  };
  std::map<ArticleKey, Missing> missing;
  std::vector<core::Finding> neighbours;

  const auto& re = citation_regex();
  for (const Passage& passage : outline.passages) {
    const std::string& text = passage.text;
    const int p0 = passage.paragraphs.front();
    const int ai = outline.article_at[static_cast<std::size_t>(p0)];
    const Article* own = ai >= 0 ? &outline.articles[static_cast<std::size_t>(ai)] : nullptr;

    if (text.find("第") != std::string::npos && text.find("条") != std::string::npos) {
      // Checked once: every search below starts inside the same text.
      const text::CheckedText checked(text);
      const std::size_t start = own && own->paragraph == p0 ? own->heading_end : 0;
      std::size_t pos = start;
      std::optional<std::size_t> previous_end;  // of the citation before, in this passage
      bool previous_other = false;
      while (auto m = re.find(checked, pos)) {
        pos = m->end;
        // 「民法第415条」 names another text; 「同法第4条及び第5条」 goes on with it.
        bool other = cites_other_text(text, start, m->begin);
        if (!other && previous_end && previous_other) {
          other = only_chain(std::string_view(text).substr(*previous_end, m->begin - *previous_end));
        }
        previous_end = m->end;
        previous_other = other;
        if (other) continue;
        const auto key = cited_key(*m);
        if (!key || existing.contains(*key)) continue;  // a citation of its own article exists too
        const int p = passage.paragraph_at(m->begin);
        Missing& entry = missing[*key];
        // Quoted as structure reads it: 「第 12 条」 pasted from a PDF is 「第12条」.
        if (entry.as_written.empty()) {
          entry.as_written = core::StructuralView(std::string_view(text).substr(m->begin, m->end - m->begin)).text();
        }
        if (entry.paragraphs.empty() || entry.paragraphs.back() != p) entry.paragraphs.push_back(p);
      }
    }

    const bool first = !own || ai == 0 || outline.articles[static_cast<std::size_t>(ai) - 1].sequence != own->sequence;
    const bool last = own && (static_cast<std::size_t>(ai) + 1 == outline.articles.size() ||
                              outline.articles[static_cast<std::size_t>(ai) + 1].sequence != own->sequence);
    const std::size_t previous_at = first ? find_word(text, "前条", "件") : std::string_view::npos;
    const std::size_t next_at = last ? find_word(text, "次条", "") : std::string_view::npos;
    if (previous_at != std::string_view::npos) {
      neighbours.push_back({std::string(core::FINDING_CITATION_PREVIOUS),
                            own ? "最初の条（" + label_of(own->key) + "）で「前条」を引用していますが、その前に条はありません。"
                                : std::string("最初の条より前で「前条」を引用していますが、その前に条はありません。"),
                            {passage.paragraph_at(previous_at)}});
    }
    if (next_at != std::string_view::npos) {
      neighbours.push_back({std::string(core::FINDING_CITATION_NEXT),
                            "最後の条（" + label_of(own->key) + "）で「次条」を引用していますが、その後に条はありません。",
                            {passage.paragraph_at(next_at)}});
    }
  }

  std::vector<core::Finding> out;
  for (auto& [key, entry] : missing) {
    out.push_back({std::string(core::FINDING_CITATION_MISSING),
                   "「" + entry.as_written + "」を引用していますが、" + label_of(key) + "はこの文書にありません。",
                   std::move(entry.paragraphs)});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const core::Finding& x, const core::Finding& y) { return x.paragraphs.front() < y.paragraphs.front(); });
  for (auto& f : neighbours) out.push_back(std::move(f));
  std::stable_sort(out.begin(), out.end(),
                   [](const core::Finding& x, const core::Finding& y) { return x.paragraphs.front() < y.paragraphs.front(); });
  return out;
}

}  // namespace pactline::checks
