#include "app/core/structural_view.h"

#include <algorithm>

#include "app/core/structure_chars.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::core {
namespace {

using namespace structure_chars;

// Counters and date parts that a Western number carries: 「6 週間」「10 年」「3 箇月」「５ 円」.
bool is_counter(char32_t c) {
  switch (c) {
    case U'年': case U'月': case U'日': case U'週': case U'箇': case U'か': case U'ヶ': case U'カ':
    case U'ケ': case U'時': case U'分': case U'秒': case U'円': case U'万': case U'億': case U'％':
    case U'%': case U'条': case U'項': case U'号': case U'回': case U'人': case U'名': case U'件':
    case U'歳': case U'倍': case U'割': case U'通': case U'部': case U'個': case U'営':
      return true;
    default:
      return false;
  }
}

// Blanks that extraction inserts; tabs are kept, they carry layout.
bool is_inserted_blank(char32_t c) { return c == U' ' || c == U'\u3000' || c == U'\u00A0'; }

// Whether a 第… construct is open after `cp`, given whether it was before: 第 opens one, and
// numerals, their units and の go on with it.
bool dai_after(bool open, char32_t cp) {
  if (cp == U'第') return true;
  return open && (is_numeral(cp) || is_dai_unit(cp) || cp == U'の');
}

// Whether the blanks between `before` (the characters kept so far) and `next` are extraction's.
bool drop_blanks(char32_t p2, char32_t p, std::size_t kept, bool in_dai, std::size_t leading_digits_end,
                 char32_t next, char32_t after_next) {
  if (kept == 0) return false;
  if (p == U'第' && is_numeral(next)) return true;
  if (in_dai && is_numeral(p) && (is_numeral(next) || is_dai_unit(next) || next == U'の')) return true;
  if (in_dai && is_dai_unit(p) && next == U'の') return true;
  if (in_dai && p == U'の' && is_numeral(next)) return true;
  if (p == U'附' && next == U'則') return true;
  if (is_arabic(p) && is_counter(next)) {
    // A number that opens the line and is followed by a blank is a clause number (「２ 日本…」);
    // only a counter that cannot start a sentence joins it there.
    if (kept != leading_digits_end) return true;
    switch (next) {
      case U'条': case U'項': case U'号': case U'年': case U'週': case U'箇': case U'ヶ': case U'ケ':
      case U'円': case U'％': case U'%': case U'歳': case U'倍':
        return true;
      case U'日': case U'月': case U'か': case U'カ':
        return after_next == U'以' || after_next == U'間' || after_next == U'前' || after_next == U'後' ||
               after_next == U'内' || after_next == U'を' || after_next == U'の' || after_next == U'ま' ||
               after_next == U'月' || is_arabic(after_next);
      default:
        return false;
    }
  }
  if (is_arabic(next) || next == U'元') {
    if (kept >= 2) {
      const char32_t a = p2;
      if ((a == U'令' && p == U'和') || (a == U'平' && p == U'成') || (a == U'昭' && p == U'和') ||
          (a == U'大' && p == U'正') || (a == U'明' && p == U'治')) {
        return true;
      }
      if ((p == U'年' || p == U'月') && is_arabic(a)) return true;
    }
  }
  return false;
}

}  // namespace

StructuralView::StructuralView(std::string_view text, std::size_t limit) {
  // Trimmed at both ends; a bounded view stops after `limit` characters of the source.
  std::size_t first = 0;
  while (first < text.size()) {
    std::size_t next = first;
    if (!text::is_space(text::decode_next(text, next))) break;
    first = next;
  }
  indented_ = first > 0;
  const std::string_view rest = text::trim_right(text.substr(first));
  const std::size_t last = first + rest.size();
  view_.reserve(std::min(rest.size(), limit * 3));
  char32_t p = 0;   // the last character kept
  char32_t p2 = 0;  // the one before it
  std::size_t kept = 0;
  bool in_dai = false;
  std::size_t leading_digits_end = 0;  // kept characters that are the digits opening the line
  bool leading = true;
  std::size_t end_of_kept = first;
  // Kept bytes go in as stretches of the source: a view of a few dropped blanks costs a few
  // entries, not one per byte.
  const auto keep = [&](char32_t cp, std::size_t begin, std::size_t end) {
    if (stretches_.empty() || begin != end_of_kept) {
      stretches_.push_back({static_cast<std::uint32_t>(view_.size()), static_cast<std::uint32_t>(begin)});
    }
    view_.append(text.data() + begin, end - begin);
    end_of_kept = end;
    in_dai = dai_after(in_dai, cp);
    p2 = p;
    p = cp;
    ++kept;
    if (leading && is_arabic(cp)) {
      leading_digits_end = kept;
    } else {
      leading = false;
    }
  };
  // Most lines have no blank in their head: the view is that head as it stands.
  {
    std::size_t pos = first;
    std::size_t characters = 0;
    bool blank = false;
    while (pos < last && characters < limit) {
      const unsigned char b = static_cast<unsigned char>(text[pos]);
      if (b == 0x20 || (b == 0xC2 && pos + 1 < last && static_cast<unsigned char>(text[pos + 1]) == 0xA0) ||
          (b == 0xE3 && pos + 2 < last && text[pos + 1] == '\x80' && text[pos + 2] == '\x80')) {
        blank = true;
        break;
      }
      pos += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      ++characters;
    }
    if (!blank && text::is_valid_utf8(text.substr(first, std::min(pos, last) - first))) {
      pos = std::min(pos, last);
      view_.assign(text.substr(first, pos - first));
      stretches_.push_back({0, static_cast<std::uint32_t>(first)});
      end_ = pos;
      truncated_ = pos < last;
      return;
    }
  }
  // Well-formed text goes stretch by stretch: the bytes between two blank runs are copied at
  // once, and what the blanks' rule asks of the characters kept before them (the last two,
  // whether they close a 第… construct) is read back off the view. Malformed text goes
  // character by character (`by_character`), where a stray byte counts as one.
  std::size_t characters = 0;
  std::size_t pos = first;
  bool first_run_seen = false;
  const auto blank_at = [&](std::size_t at) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b == 0x20) return std::size_t{1};
    if (b == 0xC2 && at + 1 < last && static_cast<unsigned char>(text[at + 1]) == 0xA0) return std::size_t{2};
    if (b == 0xE3 && at + 2 < last && text[at + 1] == '\x80' && text[at + 2] == '\x80') return std::size_t{3};
    return std::size_t{0};
  };
  const auto last_char_before = [&](std::size_t end) {  // of view_, well-formed
    std::size_t start = end;
    do --start;
    while (start > 0 && (static_cast<unsigned char>(view_[start]) & 0xC0) == 0x80);
    std::size_t at = start;
    return std::pair{text::decode_next(view_, at), start};
  };
  bool by_character = false;
  while (pos < last && !by_character) {
    // A stretch of characters that are no blank.
    const std::size_t begin = pos;
    std::size_t count = 0;
    while (pos < last && blank_at(pos) == 0) {
      if (characters + count + 1 > limit) break;
      const unsigned char b = static_cast<unsigned char>(text[pos]);
      pos += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      ++count;
    }
    pos = std::min(pos, last);
    if (pos > begin) {
      if (!text::is_valid_utf8(text.substr(begin, pos - begin))) {
        pos = begin;
        by_character = true;
        break;
      }
      if (stretches_.empty() || begin != end_of_kept) {
        stretches_.push_back({static_cast<std::uint32_t>(view_.size()), static_cast<std::uint32_t>(begin)});
      }
      view_.append(text.data() + begin, pos - begin);
      end_of_kept = pos;
      characters += count;
      kept += count;
      if (!first_run_seen) {
        // The digits that open the line, as long as nothing else came before the first blank.
        std::size_t at = 0;
        leading_digits_end = 0;
        while (at < view_.size()) {
          std::size_t next = at;
          if (!is_arabic(text::decode_next(view_, next))) break;
          at = next;
          ++leading_digits_end;
        }
      }
    }
    if (pos >= last) break;
    if (blank_at(pos) == 0) {  // the limit, inside a stretch
      truncated_ = true;
      break;
    }
    if (++characters > limit) {
      truncated_ = true;
      break;
    }
    // A blank run, and the two characters after it.
    const std::size_t run_begin = pos;
    while (pos < last && blank_at(pos) != 0) pos += blank_at(pos);
    std::size_t peek = pos;
    const char32_t next = text::decode_next(text, peek);
    const char32_t after_next = peek < last ? text::decode_next(text, peek) : 0;
    char32_t p_now = 0;
    char32_t p2_now = 0;
    bool dai_now = false;
    if (!view_.empty()) {
      auto [last_cp, start] = last_char_before(view_.size());
      p_now = last_cp;
      if (start > 0) p2_now = last_char_before(start).first;
      // Inside 第…: the characters back to the last 第 are all numerals, units or の.
      std::size_t end = view_.size();
      while (end > 0) {
        auto [c, at] = last_char_before(end);
        if (c == U'第') {
          dai_now = true;
          break;
        }
        if (!(is_numeral(c) || is_dai_unit(c) || c == U'の')) break;
        end = at;
      }
    }
    const std::size_t digits_end = first_run_seen ? static_cast<std::size_t>(-1) : leading_digits_end;
    first_run_seen = true;
    if (!drop_blanks(p2_now, p_now, kept, dai_now, digits_end, next, after_next)) {
      if (stretches_.empty() || run_begin != end_of_kept) {
        stretches_.push_back({static_cast<std::uint32_t>(view_.size()), static_cast<std::uint32_t>(run_begin)});
      }
      for (std::size_t b = run_begin; b < pos;) {
        const std::size_t n = blank_at(b);
        view_.append(text.data() + b, n);
        b += n;
        ++kept;
      }
      end_of_kept = pos;
    }
  }
  if (by_character) {
    // Rebuild the state the character walk needs from what was kept so far.
    leading = !first_run_seen && kept == leading_digits_end;
    if (!view_.empty()) {
      std::size_t at = 0;
      while (at < view_.size()) {
        const char32_t cp = text::decode_next(view_, at);
        in_dai = dai_after(in_dai, cp);
        p2 = p;
        p = cp;
      }
    }
    if (first_run_seen) leading = false;
  }
  for (; by_character && pos < last;) {
    if (++characters > limit) {
      truncated_ = true;
      break;
    }
    const std::size_t begin = pos;
    const char32_t cp = text::decode_next(text, pos);
    if (!is_inserted_blank(cp)) {
      keep(cp, begin, pos);
      continue;
    }
    std::size_t run_end = pos;
    char32_t next = 0;
    std::size_t after = pos;
    while (after < last) {
      run_end = after;
      next = text::decode_next(text, after);
      if (!is_inserted_blank(next)) break;
    }
    // The text is trimmed, so a blank run is followed by a character.
    std::size_t peek = after;
    const char32_t after_next = peek < last ? text::decode_next(text, peek) : 0;
    if (!drop_blanks(p2, p, kept, in_dai, leading_digits_end, next, after_next)) {
      for (std::size_t b = begin; b < run_end;) {
        const std::size_t cb = b;
        const char32_t blank = text::decode_next(text, b);
        keep(blank, cb, b);
      }
    }
    leading = false;
    pos = run_end;
  }
  end_ = end_of_kept;
  if (stretches_.empty()) stretches_.push_back({0, static_cast<std::uint32_t>(first)});
}

std::size_t StructuralView::source_offset(std::size_t at) const {
  if (at >= view_.size()) return end_;
  std::size_t k = stretches_.size() - 1;
  while (k > 0 && stretches_[k].view > at) --k;
  return stretches_[k].source + (at - stretches_[k].view);
}

std::size_t StructuralView::source_end(std::size_t at) const {
  if (at == 0) return stretches_.front().source;
  if (at >= view_.size()) return end_;
  return source_offset(at - 1) + 1;
}

}  // namespace pactline::core
