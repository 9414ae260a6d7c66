// Numbers typed by hand inside an article: 項 (２, ３ …) and 号 ((1), (2) … or 一、二 …).
#include "app/services/checks/contract_outline.h"
#include "app/utils/text.h"

namespace pactline::checks {
namespace {

// A line that starts with a number and then 条/項/号/年… is the rest of a sentence broken
// after 「第」 or 「令和」, not a numbered line.
const std::string NOT_A_COUNTER = "(?![\\s　]*[条項号年月日円か箇ヶ])";

// ２　乙は… : a number, blanks, then text.
const text::Regex& clause_regex() {
  static const text::Regex re("^[\\s　]*([0-9０-９]{1,3})[\\s　]+" + NOT_A_COUNTER + "(?=[^\\s　])");
  return re;
}
// （１）, (1), （1） at the start.
const text::Regex& paren_item_regex() {
  static const text::Regex re("^[\\s　]*[（(][\\s　]*([0-9０-９]{1,3})[\\s　]*[）)]");
  return re;
}
// 一　 / 二、 at the start, followed by text.
const text::Regex& kanji_item_regex() {
  // The mark or blank after the numeral is required, which keeps words such as 「一般」 from reading
  // as item 一.
  static const text::Regex re("^[\\s　]*([一二三四五六七八九十]{1,4})(?:[、\\s　])" + NOT_A_COUNTER + "[\\s　]*(?=[^\\s　])");
  return re;
}

// Running state of one numbering level within one article; step() advances it and reset() makes
// the next number count as the start of a list.
struct Level {
  Level(std::string_view k, std::string_view n, long first, bool restarts)
      : kind(k), noun(n), first_expected(first), restarts_at_one(restarts) {}
  std::string_view kind;   // FINDING_CLAUSE_NUMBERING or FINDING_ITEM_NUMBERING
  std::string_view noun;   // 項番号 / 号番号
  long first_expected;     // 2 for 項 (the first is not numbered), 1 for 号
  bool restarts_at_one;    // a 号 list may start again at (1)
  long prev = 0;           // 0: nothing seen yet
  int prev_paragraph = -1;
  std::string prev_label;

  void reset() { prev = 0; prev_paragraph = -1; prev_label.clear(); }
};

// Both ends are inclusive: (4, 4) gives 「4」 and (4, 5) gives 「4～5」.
std::string missing_text(long a, long b) {
  return a == b ? std::to_string(a) : std::to_string(a) + "～" + std::to_string(b);
}

// Compares a number with the one before it on the same level, reports at most one finding, then
// takes the number as the new reference.
void step(Level& level, const Article& article, long value, std::string label, int paragraph,
          std::vector<core::Finding>& out) {
  const std::string where = label_of(article.key) + "の" + std::string(level.noun);
  // A return to 1 opens a new 号 list, so (1), (2), (1) gives no finding, while 項 3 followed by 1
  // falls through to the order check. A first 項 numbered 1 is accepted, since only a start above
  // first_expected is reported.
  if (level.prev == 0 || (level.restarts_at_one && value == 1)) {
    if (level.prev == 0 && value > level.first_expected) {
      out.push_back({std::string(level.kind),
                     where + "が「" + label + "」から始まっています（" + missing_text(level.first_expected, value - 1) +
                         " が見つかりません）。",
                     {paragraph}});
    }
  } else if (value == level.prev + 1) {
    // in step
  } else if (value > level.prev + 1) {
    // With 3 followed by 6, the missing range is 4～5, and both neighbouring paragraphs are
    // attached.
    out.push_back({std::string(level.kind),
                   where + "が「" + level.prev_label + "」から「" + label + "」に飛んでいます（" +
                       missing_text(level.prev + 1, value - 1) + " が見つかりません）。",
                   {level.prev_paragraph, paragraph}});
  } else if (value == level.prev) {
    out.push_back({std::string(level.kind), where + "「" + label + "」が重複しています。", {level.prev_paragraph, paragraph}});
  } else {
    out.push_back({std::string(level.kind),
                   where + "「" + label + "」が「" + level.prev_label + "」の後にあり、順序が前後しています。",
                   {level.prev_paragraph, paragraph}});
  }
  // Updated after a finding too, so 2, 3, 6, 7 reports the gap once and 7 is in step again.
  level.prev = value;
  level.prev_paragraph = paragraph;
  level.prev_label = std::move(label);
}

}  // namespace

std::vector<core::Finding> check_hand_numbering(const ContractOutline& outline) {
  std::vector<core::Finding> out;
  for (const Article& article : outline.articles) {
    // Built anew for each article, so no numbering carries over from the previous one.
    Level clause{core::FINDING_CLAUSE_NUMBERING, "項番号", 2, false};
    Level kanji_item{core::FINDING_ITEM_NUMBERING, "号番号", 1, true};
    Level paren_item{core::FINDING_ITEM_NUMBERING, "号番号", 1, true};
    // Starts after the article's own paragraph; end is exclusive and must not exceed the paragraph
    // count.
    for (int p = article.paragraph + 1; p < article.end; ++p) {
      const std::string& text = outline.paragraphs[static_cast<std::size_t>(p)];
      if (text.empty()) continue;
      auto marker = [&](const text::Regex& re, bool whole, std::string& label) -> std::optional<long> {
        const auto m = re.find(text);
        if (!m || !m->groups.at(0)) return std::nullopt;
        const std::string_view numeral = *m->groups[0];
        const auto value = core::read_numeral(numeral);
        // Zero is refused because prev uses 0 for nothing seen yet.
        if (!value || *value == 0) return std::nullopt;
        label = whole ? std::string(text::trim(std::string_view(text).substr(m->begin, m->end - m->begin)))
                      : std::string(numeral);
        return value;
      };
      std::string label;
      // Tried in this order, and a match restarts the levels below it: after a new 項, an item (2)
      // with no (1) is reported as a list starting at (2).
      if (const auto v = marker(clause_regex(), false, label)) {
        step(clause, article, *v, label, p, out);
        kanji_item.reset();
        paren_item.reset();
      } else if (const auto v2 = marker(kanji_item_regex(), false, label)) {
        step(kanji_item, article, *v2, label, p, out);
        paren_item.reset();
      } else if (const auto v3 = marker(paren_item_regex(), true, label)) {
        // Resets nothing, so 一, (1), (2), 二 stays in step at 二.
        step(paren_item, article, *v3, label, p, out);
      }
    }
  }
  return out;
}

}  // namespace pactline::checks
