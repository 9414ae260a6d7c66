#include "app/services/analyzers/space_analyzer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/core/text_pool.h"
#include "app/core/text_rules.h"
#include "app/services/analyzers/layout_protection_analyzer.h"
#include "app/utils/text.h"
#include "app/utils/utf8.h"

namespace pactline::analyzers {

SpaceAnalyzer::Deletions SpaceAnalyzer::normalize_deletions(std::string_view text) {
  return core::normalize_deletions(text);
}

std::string SpaceAnalyzer::apply_deletions(std::string_view text, const Deletions& deletions) {
  return core::apply_deletions(text, deletions);
}

std::string SpaceAnalyzer::normalize(std::string_view text) { return core::normalize(text); }

namespace {

// The marks may_change looks for: an ASCII space, and the first bytes of U+3000, 条 and 第.
bool is_mark(const unsigned char* s, std::size_t n, std::size_t i) {
  const auto three = [&](unsigned char a, unsigned char b, unsigned char c) {
    return s[i] == a && i + 2 < n && s[i + 1] == b && s[i + 2] == c;
  };
  return s[i] == ' ' || three(0xE3, 0x80, 0x80) || three(0xE6, 0x9D, 0xA1) || three(0xE7, 0xAC, 0xAC);
}

// The first mark at or after `i`, or `n`. Sixteen positions at a time where the processor
// allows: kana and kanji share the first bytes of the marks, so a search for each byte in
// turn would stop at nearly every character.
std::size_t next_mark(const unsigned char* s, std::size_t n, std::size_t i) {
#if defined(__SSE2__)
  const auto byte = [](unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); };
  const __m128i space = byte(0x20);
  const __m128i e3 = byte(0xE3), x80 = byte(0x80);
  const __m128i e6 = byte(0xE6), x9d = byte(0x9D), xa1 = byte(0xA1);
  const __m128i e7 = byte(0xE7), xac = byte(0xAC);
  for (; i + 18 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 2));
    const auto seq = [&](__m128i x, __m128i y, __m128i z) {
      return _mm_and_si128(_mm_cmpeq_epi8(a, x), _mm_and_si128(_mm_cmpeq_epi8(b, y), _mm_cmpeq_epi8(c, z)));
    };
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, space), seq(e3, x80, x80)),
                                     _mm_or_si128(seq(e6, x9d, xa1), seq(e7, xac, xac)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && !is_mark(s, n, i)) ++i;
  return i;
}

}  // namespace

bool SpaceAnalyzer::may_change(std::string_view text) {
  // Step 1 needs 第 followed by a blank, and 条; steps 2 and 3 need three blanks of one
  // kind in a row. One pass from mark to mark: this runs over every paragraph.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  bool has_jou = false;
  bool spaced_dai = false;
  int spaces = 0;       // ASCII spaces in a row so far
  int wide_spaces = 0;  // ideographic spaces in a row so far
  for (std::size_t i = next_mark(s, n, 0); i < n;) {
    if (s[i] == ' ') {
      wide_spaces = 0;
      if (++spaces == 3) return true;
      ++i;
    } else if (s[i] == 0xE3) {  // U+3000
      spaces = 0;
      if (++wide_spaces == 3) return true;
      i += 3;
    } else {
      spaces = 0;
      wide_spaces = 0;
      if (s[i] == 0xE6) {  // 条
        has_jou = true;
      } else if (!spaced_dai) {  // 第
        std::size_t next = i + 3;
        spaced_dai = next < n && text::is_space(text::decode_next(text, next));
      }
      i += 3;
    }
    const std::size_t mark = next_mark(s, n, i);
    if (mark != i) {  // anything between two marks breaks a row of blanks
      spaces = 0;
      wide_spaces = 0;
    }
    i = mark;
  }
  return has_jou && spaced_dai;
}

std::vector<core::FormattingCandidate> SpaceAnalyzer::analyze(const docx::WordDocument& document,
                                                              const StyleOptions& style_options) const {
  return analyze_records(ParagraphRecords(document), style_options);
}

void SpaceAnalyzer::append_records(const ParagraphRecords& records, const StyleOptions& /*style_options*/,
                                   Findings& out) const {
  // At most one finding a paragraph; nothing below fails but for want of memory.
  out.settle(records.size());
  core::TextPool reasons;
  for (std::size_t pi = 0; pi < records.size(); ++pi) {
    const core::SharedText& shared = records[pi].text;
    const std::string_view text = shared;
    if (text.empty() || !may_change(text)) continue;
    std::string normalized = normalize(text);
    if (normalized == text) continue;

    // Judged only where there is something to protect.
    const ProtectionInfo info = LayoutProtectionAnalyzer::protection(records[pi]);
    const core::SharedText after(normalized);
    core::FormattingCandidate c("space:" + std::to_string(pi), CANDIDATE_TYPE, static_cast<int>(pi), -1, shared, after);
    c.enabled = !info.is_protected;
    if (info.is_protected) {
      const auto description = info.primary_reason() ? protection_description(*info.primary_reason()) : std::nullopt;
      c.reason = reasons.intern(description ? *description : "保護対象のため初期状態では除外しています");
    } else {
      c.reason = reasons.intern("連続する空白を整理");
    }
    c.data = core::SpaceData{after, info.is_protected, info.primary_reason(), info.reasons};
    out.push_back(std::move(c));
  }
}

}  // namespace pactline::analyzers
