#include "app/utils/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <stdexcept>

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
