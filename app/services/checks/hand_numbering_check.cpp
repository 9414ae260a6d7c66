// Numbers typed by hand inside an article: 項 (２, ３ …) and 号 ((1), (2) … or 一、二 …), read
// from the structural reading of each line, so that a number split off by extraction blanks or
// a line that wraps counts as the same number it is in typed text.
#include <algorithm>
#include <optional>

#include "app/services/checks/contract_outline.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::checks {
namespace {

using core::LineKind;
using core::LineStructure;
using core::MarkerFamily;

constexpr std::u32string_view IROHA = U"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス";
constexpr std::u32string_view GOJUON = U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";

// How a list writes its numbers: the family, and for Arabic numbers the width of the digits
// and what follows them (「２　」「２．」「2.」「1)」), which tell a 号 list 「1.」 from 項 「２　」.
struct Form {
  MarkerFamily family = MarkerFamily::NONE;
  bool item = false;   // read as an item (1) rather than a clause number (２　, ２．)
  bool bracketed = false;  // 「（１）」「(ア)」
  char32_t stop = 0;   // the stop or bracket after the number, 0 for a blank
  bool wide = false;   // full-width digits
  bool operator==(const Form&) const = default;
};

struct Marker {
  Form form;
  long value = 0;      // 0: a marker whose place is unknown
  std::string label;   // as written, for messages
};

bool is_wide_digit(char32_t c) { return c >= U'０' && c <= U'９'; }

Marker marker_of(const LineStructure& line, std::string_view text) {
  Marker m;
  m.form.family = line.marker;
  m.form.item = line.kind == LineKind::ITEM;
  m.value = line.number;
  const std::string_view written = text.substr(line.head_begin, line.number_end - line.head_begin);
  // The label as structure reads it: 「（ 1 ）」 pasted is 「（1）」.
  const core::StructuralView view(written);
  std::string_view v = text::trim(view.text());
  std::size_t pos = 0;
  char32_t first = v.empty() ? 0 : text::decode_next(v, pos);
  const bool bracketed = first == U'（' || first == U'(';
  if (bracketed) first = pos < v.size() ? text::decode_next(v, pos) : 0;
  // 「（一）」 and 「一　」, 「ア．」 and 「ア　」 are lists of their own.
  m.form.bracketed = bracketed;
  const char32_t last = v.empty() ? 0 : text::last_char(v);
  if (last == U'.' || last == U'．' || last == U')' || last == U'）' || last == U'、') m.form.stop = last;
  if (line.marker == MarkerFamily::ARABIC) {
    m.form.wide = is_wide_digit(first);
  } else if (line.marker == MarkerFamily::IROHA) {
    const std::size_t at = IROHA.find(first);
    m.value = at == std::u32string_view::npos ? 0 : static_cast<long>(at) + 1;
  } else if (line.marker == MarkerFamily::KATAKANA || line.marker == MarkerFamily::KATAKANA_PAREN) {
    const std::size_t at = GOJUON.find(first);
    m.value = at == std::u32string_view::npos ? 0 : static_cast<long>(at) + 1;
  }
  const bool whole = bracketed || (line.marker != MarkerFamily::ARABIC && line.marker != MarkerFamily::KANJI);
  if (whole) {
    m.label = std::string(v);
  } else {
    // The number alone: 「２」 of 「２．」, 「一」 of 「一　」.
    std::size_t end = 0;
    std::size_t p = 0;
    while (p < v.size()) {
      const char32_t c = text::decode_next(v, p);
      if (c == U'.' || c == U'．' || c == U')' || c == U'）' || c == U'、' || text::is_space(c)) break;
      end = p;
    }
    m.label = std::string(v.substr(0, end));
  }
  return m;
}

struct Level {
  Level(Form f, std::string_view k, std::string_view n, long first, bool restarts)
      : form(f), kind(k), noun(n), first_expected(first), restarts_at_one(restarts) {}
  Form form;
  std::string_view kind;   // FINDING_CLAUSE_NUMBERING or FINDING_ITEM_NUMBERING
  std::string_view noun;   // 項番号 / 号番号
  long first_expected;     // 2 for 項 (the first is not numbered), 1 for 号
  bool restarts_at_one;    // a 号 list may start again at (1)
  long prev = 0;           // 0: nothing seen yet
  int prev_paragraph = -1;
  std::string prev_label;
};

// Both ends are inclusive: (4, 4) gives 「4」 and (4, 5) gives 「4～5」.
std::string missing_text(long a, long b) {
  return a == b ? std::to_string(a) : std::to_string(a) + "～" + std::to_string(b);
}

void step(Level& level, const Article& article, const Marker& marker, int paragraph, std::vector<core::Finding>& out) {
  const long value = marker.value;
  const std::string& label = marker.label;
  if (value <= 0) {
    // A marker whose place is unknown keeps the list going without a check.
    level.prev_paragraph = paragraph;
    return;
  }
  const std::string where = label_of(article.key) + "の" + std::string(level.noun);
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
  level.prev = value;
  level.prev_paragraph = paragraph;
  level.prev_label = label;
}

// The numbered lines of one article: the 項 numbers at the bottom, and above them the lists
// of 号 and sub-items, each of its own form, a deeper list opened by an item of a new form.
class ArticleLists {
 public:
  ArticleLists(const Article& article, std::vector<core::Finding>& out) : article_(article), out_(out) {}

  // The value a clause number written straight before its text (「３乙は」) would have to take
  // to go on with the 項 numbers: 2 before any.
  long next_clause() const {
    return !levels_.empty() && levels_.front().kind == core::FINDING_CLAUSE_NUMBERING ? levels_.front().prev + 1 : 2;
  }

  // `first` is the article's first line after its heading (no clause in the heading line).
  void add(const LineStructure& line, const Marker& marker, int paragraph, bool first) {
    // A list of the same form goes on; what was opened inside it is closed.
    for (std::size_t k = levels_.size(); k-- > 0;) {
      if (levels_[k].form == marker.form) {
        levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(k) + 1, levels_.end());
        step(levels_[k], article_, marker, paragraph, out_);
        return;
      }
    }
    if (line.kind == LineKind::CLAUSE && (marker.value != 1 || first)) {
      // A clause number; in another notation (「３．」 after 「２　」) it still goes on with the 項.
      if (!levels_.empty() && levels_.front().kind == core::FINDING_CLAUSE_NUMBERING) {
        levels_.erase(levels_.begin() + 1, levels_.end());
      } else {
        levels_.clear();
        levels_.push_back({marker.form, core::FINDING_CLAUSE_NUMBERING, "項番号", 2, false});
      }
      step(levels_.front(), article_, marker, paragraph, out_);
      return;
    }
    // 「1.」 further down, or an item of a new form: a list of 号 or sub-items opens.
    levels_.push_back({marker.form, core::FINDING_ITEM_NUMBERING, "号番号", 1, true});
    step(levels_.back(), article_, marker, paragraph, out_);
  }

 private:
  const Article& article_;
  std::vector<core::Finding>& out_;
  std::vector<Level> levels_;
};

// Counters a number at the start of a sentence carries: 「３日以内に」「2つの」 (no clause numbers).
bool is_counter(char32_t c) {
  static constexpr std::u32string_view COUNTERS = U"年月日週箇かヶカケ時分秒円万億％%条項号回人名件歳倍割通部個営つ.．,，:：/／-";
  return COUNTERS.find(c) != std::u32string_view::npos;
}

// A clause number written straight before its text, 「３乙は、…」: the digits at the start of a
// line that begins a sentence, followed by neither a blank nor a counter.
std::optional<Marker> bare_clause(std::string_view text) {
  const core::StructuralView view(text);
  const std::string_view v = view.text();
  std::size_t pos = 0;
  std::size_t end = 0;
  bool wide = false;
  int digits = 0;
  while (pos < v.size()) {
    std::size_t next = pos;
    const char32_t c = text::decode_next(v, next);
    if (!((c >= U'0' && c <= U'9') || is_wide_digit(c))) break;
    wide = is_wide_digit(c);
    ++digits;
    pos = end = next;
  }
  if (digits == 0 || digits > 2 || end >= v.size()) return std::nullopt;
  std::size_t next = end;
  const char32_t after = text::decode_next(v, next);
  if (text::is_space(after) || is_counter(after)) return std::nullopt;
  const auto value = core::read_numeral(v.substr(0, end));
  if (!value) return std::nullopt;
  Marker m;
  m.form.family = MarkerFamily::ARABIC;
  m.form.wide = wide;
  m.form.stop = after;  // a form of its own: it only ever goes on with the 項 numbers
  m.value = *value;
  m.label = std::string(v.substr(0, end));
  return m;
}

}  // namespace

std::vector<core::Finding> check_hand_numbering(const ContractOutline& outline) {
  std::vector<core::Finding> out;
  const core::DocumentStructure& structure = outline.structure;
  for (const Article& article : outline.articles) {
    ArticleLists lists(article, out);
    // In 「第1条（目的）」 alone the next line is the first clause, which may be numbered 「1.」.
    bool first = !structure[static_cast<std::size_t>(article.paragraph)].inline_body;
    bool sentence_ended = true;  // the line before ends its sentence: the next one starts a paragraph
    for (int p = article.paragraph + 1; p < article.end; ++p) {
      const auto i = static_cast<std::size_t>(p);
      // A chapter, 附則 or the signature block ends the article's numbered lines.
      if (structure.article_of(i) != static_cast<std::size_t>(article.paragraph)) break;
      const LineStructure& line = structure[i];
      if (line.kind == LineKind::EMPTY) continue;
      if (line.kind == LineKind::CLAUSE || line.kind == LineKind::ITEM) {
        lists.add(line, marker_of(line, outline.paragraphs[i]), p, first);
      } else if (line.kind == LineKind::BODY && sentence_ended) {
        // Only when it is the very next 項 number: 「３つの」 stays a word.
        const auto bare = bare_clause(outline.paragraphs[i]);
        if (bare && bare->value == lists.next_clause()) {
          core::LineStructure as_clause = line;
          as_clause.kind = LineKind::CLAUSE;
          lists.add(as_clause, *bare, p, false);
        }
      }
      first = false;
      sentence_ended = line.ends_sentence;
    }
  }
  return out;
}

}  // namespace pactline::checks
