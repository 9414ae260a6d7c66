/*
 * Turns one candidate into compact JSON text, appended straight to the caller's string.
 * append_candidate_json writes the fixed members itself, then hands the kind's own data to
 * core::write_extra with a TextWriter on the same string. As everything lands at the end of that
 * string, the order of the calls is the order of the members. Free text goes through
 * append_json_string, while keys and the kinds' fixed texts skip escaping through append_plain.
 */
#include "cli/candidate_json.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/core/candidate_extra.h"
#include "cli/json_text.h"

namespace pactline::cli {

namespace {

// Printable ASCII other than the quote and the backslash: written as it stands.
constexpr bool needs_no_escape(std::string_view s) {
  for (const char c : s) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second. Either way non-ASCII text is refused.
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

// The kinds' own names and colours are written as they stand, once checked here.
constexpr bool kind_texts_need_no_escape() {
  for (const core::CandidateKind& k : core::CANDIDATE_KINDS) {
    if (!needs_no_escape(k.value) || !needs_no_escape(k.color)) return false;
  }
  return true;
}
// A kind whose value or colour holds a quote, say, stops the build here instead of producing
// broken JSON at run time.
static_assert(kind_texts_need_no_escape());

// Escapes nothing: the text must already be known to need none.
void append_plain(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// `key` is one of the literal member names below: nothing in it to escape.
void append_key(std::string& out, std::string_view key, bool first = false) {
  if (!first) out += ',';
  append_plain(out, key);
  out += ':';
}

void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_count(std::string& out, std::size_t value) { append_json_number(out, static_cast<std::uint64_t>(value)); }

// Writes the members straight into the text, each object's first without a comma.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}
  void text(const char* key, std::string_view value) {
    key_of(key);
    append_json_string(out_, value);
  }
  void number(const char* key, double value) {
    key_of(key);
    append_json_number(out_, value);
  }
  void integer(const char* key, std::int64_t value) {
    key_of(key);
    append_json_number(out_, value);
  }
  void count(const char* key, std::size_t value) {
    key_of(key);
    append_count(out_, value);
  }
  void optional_integer(const char* key, const std::optional<std::int64_t>& value) {
    key_of(key);
    if (value) {
      append_json_number(out_, *value);
    } else {
      out_ += "null";
    }
  }
  void flag(const char* key, bool value) {
    key_of(key);
    append_bool(out_, value);
  }
  void optional_text(const char* key, const std::optional<std::string>& value) {
    key_of(key);
    if (value) {
      append_json_string(out_, *value);
    } else {
      out_ += "null";
    }
  }
  void texts(const char* key, const std::vector<std::string>& values) {
    key_of(key);
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) out_ += ',';
      append_json_string(out_, values[i]);
    }
    out_ += ']';
  }
  // The key is written before the push, so its comma belongs to the enclosing object.
  // begin_object("a"), flag("b", true), end_object() gives "a":{"b":true}.
  void begin_object(const char* key) {
    key_of(key);
    out_ += '{';
    first_.push_back(true);
  }
  void end_object() {
    out_ += '}';
    first_.pop_back();
  }

 private:
  void key_of(const char* key) {
    append_key(out_, key, first_.back());
    first_.back() = false;
  }

  std::string& out_;
  // One entry per open object, true until its first member is written. The bottom entry stands for
  // the object whose braces the caller writes, so each end_object must match a begin_object.
  std::vector<bool> first_{true};
};

}  // namespace

void append_candidate_json(std::string& out, const core::FormattingCandidate& c) {
  out += '{';
  append_key(out, "id", true);
  append_json_string(out, c.id);
  append_key(out, "candidate_type");
  append_plain(out, core::to_value(c.candidate_type));
  append_key(out, "paragraph_index");
  append_json_number(out, static_cast<std::int64_t>(c.paragraph_index));
  append_key(out, "run_index");
  append_json_number(out, static_cast<std::int64_t>(c.run_index));
  append_key(out, "before_text");
  append_json_string(out, c.before_text.view());
  append_key(out, "after_text");
  append_json_string(out, c.after_text.view());
  append_key(out, "enabled");
  append_bool(out, c.enabled);
  append_key(out, "reason");
  append_json_string(out, c.reason.view());
  append_key(out, "color");
  append_plain(out, c.color());
  append_key(out, "formatter_key");
  append_plain(out, c.formatter_key());
  append_key(out, "confidence");
  append_json_number(out, c.confidence);
  append_key(out, "extra");
  out += '{';
  const std::size_t extra_start = out.size();
  TextWriter writer(out);
  core::write_extra(c.data, writer);
  if (c.unlocked) {
    // The writer may have added nothing; an unchanged length then means "unlocked" comes first and
    // takes no comma.
    append_key(out, "unlocked", out.size() == extra_start);
    out += "true";
  }
  out += "}}";
}

}  // namespace pactline::cli
