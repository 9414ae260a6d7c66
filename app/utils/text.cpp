#include "app/utils/text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <stdexcept>

#include "app/utils/byte_blocks.h"

namespace pactline::text {

namespace {

// The white-space set as the body of a character class.
constexpr std::string_view SPACE_CLASS_BODY =
    "\\x{09}-\\x{0D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
    "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}";

// Backtracking bound: the program's patterns are simple, so a pattern that
// needs more than this on a paragraph is treated as "no match" rather than hang.
constexpr uint32_t MATCH_LIMIT = 2'000'000;

struct MatchData {
  pcre2_match_data* data = pcre2_match_data_create(32, nullptr);
  pcre2_match_context* context = [] {
    auto* ctx = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(ctx, MATCH_LIMIT);
    pcre2_set_depth_limit(ctx, MATCH_LIMIT);
    return ctx;
  }();
  ~MatchData() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
  }
};

MatchData& match_data() {
  thread_local MatchData md;
  return md;
}

}  // namespace

bool is_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

char32_t decode_next(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (c < 0x80) {
    ++pos;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char cc = byte(pos + i);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out += decode_next(s, pos);
  return out;
}

std::string from_u32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (char32_t cp : s) append_utf8(out, cp);
  return out;
}

namespace {

#if defined(__SSE2__)
// How far from `pos` the text is plain ASCII and well-formed three-byte characters (kana,
// kanji and full-width forms, leads E1..EC and EE..EF), sixteen bytes at a time.
std::size_t skip_common_utf8(const unsigned char* bytes, std::size_t size, std::size_t pos) {
  return skip_taken_blocks(bytes, size, pos, 0, [](const unsigned char* at) {
    const __m128i v = load_block(at);
    return BlockTake{bytes_between(v, 0x00, 0x7F), bytes_between(v, 0xE1, 0xEF) & ~bytes_equal(v, 0xED)};
  });
}
#endif

}  // namespace

bool is_valid_utf8(std::string_view s) {
  // Runs over a whole main part at every open and over every paragraph the patterns read:
  // the common text is taken sixteen bytes at a time where the processor allows, then
  // ASCII eight bytes at a time once a stretch of it starts, and the usual three-byte
  // characters (kana, kanji, full-width forms) without decoding.
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  std::size_t pos = 0;
#if defined(__SSE2__)
  pos = skip_common_utf8(bytes, size, 0);
#endif
  while (pos < size) {
    const unsigned lead = bytes[pos];
    if (lead < 0x80) {
      ++pos;
      while (pos + 8 <= size) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, bytes + pos, 8);
        if (eight & 0x8080808080808080ULL) break;
        pos += 8;
      }
      continue;
    }
    // E1..EC and EE..EF take any two continuation bytes; E0 (overlong forms) and ED
    // (surrogates) need the careful path.
    if (lead - 0xE1u <= 0xEFu - 0xE1u && lead != 0xED && pos + 2 < size && (bytes[pos + 1] & 0xC0) == 0x80 &&
        (bytes[pos + 2] & 0xC0) == 0x80) {
      pos += 3;
      continue;
    }
    const std::size_t before = pos;
    if (decode_next(s, pos) == 0xFFFD) {
      // A genuine U+FFFD is three bytes long; anything else was malformed.
      if (pos - before != 3) return false;
    }
#if defined(__SSE2__)
    pos = skip_common_utf8(bytes, size, pos);  // past the odd character, back to the fast path
#endif
  }
  return true;
}

std::size_t length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); ++n) decode_next(s, pos);
  return n;
}

bool longer_than(std::string_view s, std::size_t n) {
  if (s.size() <= n) return false;  // a character takes one byte at least
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < s.size(); decode_next(s, pos)) {
    if (++count > n) return true;
  }
  return false;
}

bool more_than_lead_bytes(std::string_view s, std::size_t n) {
  if (s.size() <= n) return false;
  if (s.size() > 4 * n) return true;
  std::size_t count = 0;
  for (const char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++count > n) return true;
  }
  return false;
}

std::string slice(std::string_view s, std::size_t start, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < start && pos < s.size(); ++i) decode_next(s, pos);
  const std::size_t begin = pos;
  for (std::size_t i = 0; i < count && pos < s.size(); ++i) decode_next(s, pos);
  return std::string(s.substr(begin, pos - begin));
}

char32_t first_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t pos = 0;
  return decode_next(s, pos);
}

char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
  std::size_t pos = start;
  const char32_t cp = decode_next(s, pos);
  return pos == s.size() ? cp : 0xFFFD;
}

std::string_view trim_left(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!is_space(decode_next(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_right(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t pos = start;
    const char32_t cp = decode_next(s, pos);
    if (pos != end || !is_space(cp)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_right(trim_left(s)); }

bool is_blank(std::string_view s) { return trim_left(s).empty(); }

void NeedleSet::index() {
  first_pairs_.assign(65536 / 64, 0);
  for (const std::string_view needle : needles_) {
    if (needle.size() < 2) throw std::invalid_argument("a needle of fewer than two bytes");
    starts_inside_characters_ |= (static_cast<unsigned char>(needle[0]) & 0xC0) == 0x80;
    const unsigned pair = static_cast<unsigned char>(needle[0]) << 8 | static_cast<unsigned char>(needle[1]);
    first_pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
  }
}

bool NeedleSet::found_in(std::string_view s) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i + 1 < n;) {
    const unsigned pair = static_cast<unsigned>(bytes[i]) << 8 | bytes[i + 1];
    if (first_pairs_[pair >> 6] >> (pair & 63) & 1) {
      const std::string_view rest = s.substr(i);
      for (const std::string_view needle : needles_) {
        if (rest.starts_with(needle)) return true;
      }
    }
    // Past a well-formed three-byte character at once when no needle starts inside one.
    const bool whole = bytes[i] >= 0xE0 && bytes[i] < 0xF0 && i + 2 < n && (bytes[i + 1] & 0xC0) == 0x80 &&
                       (bytes[i + 2] & 0xC0) == 0x80;
    i += whole && !starts_inside_characters_ ? 3 : 1;
  }
  return false;
}

std::size_t find_bytes(std::string_view s, std::string_view needle, std::size_t from) {
#if defined(__SSE2__)
  const std::size_t n = s.size();
  const std::size_t m = needle.size();
  if (m >= 2 && from < n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    const auto* wanted = reinterpret_cast<const unsigned char*>(needle.data());
    const auto same = [&](std::size_t at, unsigned char byte) {
      return _mm_cmpeq_epi8(load_block(bytes + at), _mm_set1_epi8(static_cast<char>(byte)));
    };
    // The blocks read at i, i + 1 and i + m - 1 all end within the text.
    for (; from + m - 1 + 16 <= n; from += 16) {
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_and_si128(same(from, wanted[0]), same(from + 1, wanted[1])), same(from + m - 1, wanted[m - 1]))));
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t at = from + static_cast<std::size_t>(__builtin_ctz(hits));
        if (std::memcmp(bytes + at, wanted, m) == 0) return at;
      }
    }
  }
#endif
  return s.find(needle, from);
}

bool contains_space(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (is_space(decode_next(s, pos))) return true;
  }
  return false;
}

bool is_ascii_alnum(char32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

std::optional<double> parse_number(std::string_view s) {
  s = trim(s);
  // from_chars takes no '+', but a sign written out is still a number.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  // from_chars reads "inf" and "nan" too; only digits may start a number here.
  const char lead = s.front() == '-' ? (s.size() > 1 ? s[1] : '\0') : s.front();
  if (!((lead >= '0' && lead <= '9') || lead == '.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// ---------------------------------------------------------------- Regex

struct Regex::Impl {
  pcre2_code* code = nullptr;
  ~Impl() { pcre2_code_free(code); }
};

std::string Regex::translate(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 64);
  bool in_class = false;
  bool class_start = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char n = pattern[i + 1];
      if (n == 's') {
        if (in_class) {
          out += SPACE_CLASS_BODY;
        } else {
          out += '[';
          out += SPACE_CLASS_BODY;
          out += ']';
        }
      } else {
        out += c;
        out += n;
      }
      ++i;
      class_start = false;
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      class_start = true;
      out += c;
      continue;
    }
    if (in_class && c == '^' && class_start) {
      out += c;
      continue;
    }
    if (in_class && c == ']' && !class_start) in_class = false;
    class_start = false;
    out += c;
  }
  return out;
}

Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
  const std::string translated = translate(pattern);
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                              PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (impl_->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::invalid_argument("bad pattern: " + std::string(pattern) + ": " +
                                reinterpret_cast<const char*>(message));
  }
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
}

Regex::~Regex() = default;

std::optional<Regex::Match> Regex::find(std::string_view subject, std::size_t start) const {
  // From the start PCRE2 would check the whole subject, more slowly than the program's check.
  if (start == 0) return find(CheckedText(subject), 0);
  return find_checked(subject, start, 0);
}

std::optional<Regex::Match> Regex::find(const CheckedText& subject, std::size_t start) const {
  if (!subject.valid()) return std::nullopt;
  const std::string_view s = subject.view();
  // Inside a character PCRE2 would refuse the offset; told not to check, it must not see one.
  if (start < s.size() && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) return std::nullopt;
  return find_checked(s, start, PCRE2_NO_UTF_CHECK);
}

std::optional<Regex::Match> Regex::find_checked(std::string_view subject, std::size_t start,
                                                std::uint32_t options) const {
  if (start > subject.size()) return std::nullopt;
  MatchData& md = match_data();
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                             start, options, md.data, md.context);
  if (rc < 0) return std::nullopt;  // no match, malformed UTF-8, or the match limit
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
  const uint32_t pairs = pcre2_get_ovector_count(md.data);
  uint32_t groups = 0;
  pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
  Match m;
  m.begin = ov[0];
  m.end = ov[1];
  for (uint32_t g = 1; g <= groups; ++g) {
    if (g < pairs && ov[2 * g] != PCRE2_UNSET) {
      m.groups.emplace_back(subject.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
    } else {
      m.groups.emplace_back(std::nullopt);
    }
  }
  return m;
}

bool Regex::search(std::string_view subject) const { return search(CheckedText(subject)); }

bool Regex::search(const CheckedText& subject) const {
  if (!subject.valid()) return false;
  MatchData& md = match_data();
  return pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.view().data()), subject.view().size(), 0,
                     PCRE2_NO_UTF_CHECK, md.data, md.context) >= 0;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
  // PCRE2 checks the UTF-8 of the whole subject on every call, which made this loop
  // quadratic in the paragraph length: check once here and tell PCRE2 not to.
  // Malformed text never matches, as with a single checked call.
  if (!is_valid_utf8(subject)) return std::string(subject);
  std::string out;
  std::size_t pos = 0;
  std::size_t copied = 0;
  while (pos <= subject.size()) {
    // `pos` always lies on a code-point boundary: a match end, or one code point past one.
    auto m = find_checked(subject, pos, PCRE2_NO_UTF_CHECK);
    if (!m) break;
    out.append(subject.substr(copied, m->begin - copied));
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      if (replacement[i] == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '1' &&
          replacement[i + 1] <= '9') {
        const std::size_t g = static_cast<std::size_t>(replacement[i + 1] - '1');
        if (g < m->groups.size() && m->groups[g]) out.append(*m->groups[g]);
        ++i;
      } else {
        out += replacement[i];
      }
    }
    copied = m->end;
    if (m->end == m->begin) {
      // Empty match: step over one code point to avoid looping forever.
      if (m->end >= subject.size()) break;
      std::size_t next = m->end;
      decode_next(subject, next);
      out.append(subject.substr(m->end, next - m->end));
      copied = pos = next;
    } else {
      pos = m->end;
    }
  }
  out.append(subject.substr(std::min(copied, subject.size())));
  return out;
}

}  // namespace pactline::text
