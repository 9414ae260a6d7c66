// Mixed notation: article numerals, conjunctions, punctuation and years written two ways
// in one document. One finding per pair, with the counts and where the rarer form stands.
#include <algorithm>
#include <set>

#include "app/services/checks/contract_outline.h"
#include "app/utils/regex.h"
#include "app/utils/utf8.h"

namespace pactline::checks {
namespace {

struct Variant {
  Variant(std::string l) : label(std::move(l)) {}  // NOLINT: built from labels in lists
  std::string label;
  std::size_t count = 0;
  std::set<int> paragraphs;
  void add(int p, std::size_t n = 1) {
    if (n == 0) return;
    count += n;
    paragraphs.insert(p);
  }
};

// One finding when at least two variants occur. The most frequent one counts as the
// document's own; on a tie the one listed first (the conventional form) does.
void report(std::string_view kind, const std::string& subject, const std::vector<Variant>& variants,
            std::vector<core::Finding>& out) {
  std::size_t used = 0;
  std::size_t major = 0;
  for (std::size_t k = 0; k < variants.size(); ++k) {
    if (variants[k].count == 0) continue;
    ++used;
    if (variants[k].count > variants[major].count) major = k;
  }
  if (used < 2) return;
  std::vector<core::VariantCount> counts;
  std::set<int> minority;
  for (std::size_t k = 0; k < variants.size(); ++k) {
    if (variants[k].count == 0) continue;
    counts.push_back({variants[k].label, variants[k].count});
    if (k != major) minority.insert(variants[k].paragraphs.begin(), variants[k].paragraphs.end());
  }
  out.push_back({std::string(kind), subject + "が混在しています（" + core::variant_counts_text(counts) + "）。",
                 std::vector<int>(minority.begin(), minority.end())});
}

// Adds every place of `word` in the passage to `variant`, by the paragraph it stands in.
void add_places(Variant& variant, const Passage& passage, std::string_view word) {
  const std::string_view text = passage.text;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
    variant.add(passage.paragraph_at(at));
  }
}

bool is_digit(char32_t cp) { return (cp >= U'0' && cp <= U'9') || (cp >= U'０' && cp <= U'９'); }

// Era years and Western years; a law's number (明治29年法律第89号) is named by its era whatever
// the contract uses, so it does not count.
constexpr std::string_view NOT_A_LAW = "(?![\\s　]*(?:法律|政令|省令|府令|条例|規則|告示)第)";

const text::Regex& era_year_regex() {
  static const text::Regex re("(?:令和|平成|昭和|大正|明治)[\\s　]*(?:元|[0-9０-９]{1,2}|[一二三四五六七八九十]{1,3})[\\s　]*年" +
                              std::string(NOT_A_LAW));
  return re;
}
const text::Regex& western_year_regex() {
  static const text::Regex re("(?<![0-9０-９])(?:[12][0-9]{3}|[１２][０-９]{3})[\\s　]*年" + std::string(NOT_A_LAW));
  return re;
}

void add_matches(Variant& variant, const text::Regex& re, const Passage& passage) {
  // Checked once: every search below starts inside the same text.
  const text::CheckedText checked(passage.text);
  std::size_t pos = 0;
  while (auto m = re.find(checked, pos)) {
    variant.add(passage.paragraph_at(m->begin));
    // Past an empty match by one whole character.
    pos = m->end > m->begin ? m->end : m->end + 1;
    while (pos < passage.text.size() && (static_cast<unsigned char>(passage.text[pos]) & 0xC0) == 0x80) ++pos;
  }
}

}  // namespace

std::vector<core::Finding> check_notation(const ContractOutline& outline) {
  std::vector<core::Finding> out;

  std::vector<Variant> numerals{{"算用数字"}, {"全角数字"}, {"漢数字"}};
  for (const Article& a : outline.articles) {
    switch (a.style) {
      case core::NumeralStyle::ascii: numerals[0].add(a.paragraph); break;
      case core::NumeralStyle::fullwidth: numerals[1].add(a.paragraph); break;
      case core::NumeralStyle::kanji: numerals[2].add(a.paragraph); break;
      case core::NumeralStyle::mixed: break;
    }
  }
  report(core::FINDING_NUMERAL_STYLE, "条番号の数字の書き方", numerals, out);

  constexpr std::pair<std::string_view, std::string_view> CONJUNCTIONS[] = {
      {"及び", "および"}, {"又は", "または"}, {"並びに", "ならびに"}, {"若しくは", "もしくは"}};
  std::vector<std::vector<Variant>> conjunctions;
  for (const auto& [kanji, kana] : CONJUNCTIONS) conjunctions.push_back({{std::string(kanji)}, {std::string(kana)}});
  std::vector<Variant> commas{{"「、」"}, {"「，」"}};
  std::vector<Variant> stops{{"「。」"}, {"「．」"}};
  std::vector<Variant> years{{"和暦"}, {"西暦"}};

  for (const Passage& passage : outline.passages) {
    const std::string_view text = passage.text;
    for (std::size_t k = 0; k < std::size(CONJUNCTIONS); ++k) {
      add_places(conjunctions[k][0], passage, CONJUNCTIONS[k].first);
      add_places(conjunctions[k][1], passage, CONJUNCTIONS[k].second);
    }
    // ， and ． next to a digit are number separators (1，000円, １．目的), not punctuation.
    std::size_t pos = 0;
    std::size_t part = 0;  // the passage's paragraph that `pos` lies in
    char32_t before = 0;
    while (pos < text.size()) {
      while (part + 1 < passage.starts.size() && passage.starts[part + 1] <= pos) ++part;
      const int p = passage.paragraphs[part];
      const char32_t cp = text::decode_next(text, pos);
      if (cp == U'、') {
        commas[0].add(p);
      } else if (cp == U'。') {
        stops[0].add(p);
      } else if (cp == U'，' || cp == U'．') {
        std::size_t peek = pos;
        const char32_t after = pos < text.size() ? text::decode_next(text, peek) : 0;
        if (!is_digit(before) && !is_digit(after)) (cp == U'，' ? commas[1] : stops[1]).add(p);
      }
      before = cp;
    }
    if (text.find("年") != std::string_view::npos) {
      add_matches(years[0], era_year_regex(), passage);
      add_matches(years[1], western_year_regex(), passage);
    }
  }
  for (std::size_t k = 0; k < conjunctions.size(); ++k) {
    report(core::FINDING_CONJUNCTION_STYLE,
           "「" + std::string(CONJUNCTIONS[k].first) + "」と「" + std::string(CONJUNCTIONS[k].second) + "」", conjunctions[k],
           out);
  }
  report(core::FINDING_PUNCTUATION_STYLE, "読点の「、」と「，」", commas, out);
  report(core::FINDING_PUNCTUATION_STYLE, "句点の「。」と「．」", stops, out);
  report(core::FINDING_YEAR_STYLE, "和暦と西暦の年", years, out);
  return out;
}

}  // namespace pactline::checks
