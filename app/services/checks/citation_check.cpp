// Citations of articles: 第N条 (第N条第M項, 第N条第M項第K号) that point at no article, and
// 前条 / 次条 where there is no article before or after.
#include <algorithm>
#include <map>
#include <set>

#include "app/services/checks/contract_outline.h"
#include "app/utils/text.h"

namespace pactline::checks {
namespace {

// Blanks inside the number are tolerated: text copied out of a PDF reads 「第 ６６　８ 条」.
// A branch number must not run on into a word (第5条の一部 is no branch).
constexpr std::string_view CITATION_PATTERN =
    "第[\\s　]*([\\d０-９一二三四五六七八九十百千〇零](?:[\\s　]*[\\d０-９一二三四五六七八九十百千〇零])*)[\\s　]*条"
    "((?:の[\\d０-９一二三四五六七八九十百千〇零]+(?![\\p{Han}々]))*)";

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
bool cites_other_text(std::string_view text, std::size_t begin) {
  std::string_view before = text::trim_right(text.substr(0, begin));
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
    const auto value = core::read_numeral(branch.substr(0, next));
    if (!value) return std::nullopt;
    key.branch.push_back(*value);
    branch = next == std::string_view::npos ? std::string_view{} : branch.substr(next);
  }
  return key;
}

// Positions of `word` in `text` that are not followed by one of `not_before`.
bool contains_word(std::string_view text, std::string_view word, std::string_view not_before) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
    const std::string_view rest = text.substr(at + word.size());
    if (not_before.empty() || rest.substr(0, not_before.size()) != not_before) return true;
  }
  return false;
}

}  // namespace

std::vector<core::Finding> check_citations(const ContractOutline& outline) {
  // Without a single recognised heading there is nothing to hold the citations against.
  if (outline.articles.empty()) return {};
  std::set<ArticleKey> existing;
  for (const Article& a : outline.articles) existing.insert(a.key);

  struct Missing {
    std::string as_written;
    std::vector<int> paragraphs;
  };
  std::map<ArticleKey, Missing> missing;
  std::vector<core::Finding> neighbours;

  const auto& re = citation_regex();
  for (std::size_t i = 0; i < outline.paragraphs.size(); ++i) {
    const std::string& text = outline.paragraphs[i];
    const int ai = outline.article_at[i];
    const Article* own = ai >= 0 ? &outline.articles[static_cast<std::size_t>(ai)] : nullptr;
    const int p = static_cast<int>(i);

    if (text.find("第") != std::string::npos && text.find("条") != std::string::npos) {
      std::size_t pos = own && own->paragraph == p ? own->heading_end : 0;
      while (auto m = re.find(text, pos)) {
        pos = m->end;
        if (cites_other_text(text, m->begin)) continue;
        const auto key = cited_key(*m);
        if (!key || existing.count(*key)) continue;  // a citation of its own article exists too
        Missing& entry = missing[*key];
        if (entry.as_written.empty()) entry.as_written = text.substr(m->begin, m->end - m->begin);
        if (entry.paragraphs.empty() || entry.paragraphs.back() != p) entry.paragraphs.push_back(p);
      }
    }

    const bool first = !own || ai == 0 || outline.articles[static_cast<std::size_t>(ai) - 1].sequence != own->sequence;
    const bool last = own && (static_cast<std::size_t>(ai) + 1 == outline.articles.size() ||
                              outline.articles[static_cast<std::size_t>(ai) + 1].sequence != own->sequence);
    if (first && contains_word(text, "前条", "件")) {
      neighbours.push_back({std::string(core::FINDING_CITATION_PREVIOUS),
                            own ? "最初の条（" + label_of(own->key) + "）で「前条」を引用していますが、その前に条はありません。"
                                : std::string("最初の条より前で「前条」を引用していますが、その前に条はありません。"),
                            {p}});
    }
    if (last && contains_word(text, "次条", "")) {
      neighbours.push_back({std::string(core::FINDING_CITATION_NEXT),
                            "最後の条（" + label_of(own->key) + "）で「次条」を引用していますが、その後に条はありません。",
                            {p}});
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
