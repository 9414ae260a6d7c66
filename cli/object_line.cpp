/*
 * Builds one JSON object as a single line and writes it to out_ in pieces. Text gathers in text_,
 * and an element or entry that brings it to CHUNK sends it out, so long lists are not held whole.
 * Because of this, output may have started before a later failure. print() closes the object and
 * comes last.
 */
#include "cli/object_line.h"

namespace pactline::cli {

std::string dump(const Json& value) {
  // The replace handler keeps invalid UTF-8 from throwing.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The library leaves U+2028 and U+2029 raw; they end a line for many line-based readers.
  for (std::size_t at = text.find("\xE2\x80"); at != std::string::npos; at = text.find("\xE2\x80", at + 1)) {
    if (at + 2 < text.size() && (text[at + 2] == '\xA8' || text[at + 2] == '\xA9')) {
      text.replace(at, 3, text[at + 2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
  }
  return text;
}

void ObjectLine::member(std::string_view key, const Json& value) {
  open(key);
  text_ += dump(value);
}

void ObjectLine::begin_array(std::string_view key) {
  open(key);
  text_ += '[';
  first_element_ = true;
}

void ObjectLine::array_element(const Json& value) {
  separate();
  text_ += dump(value);
  if (text_.size() >= CHUNK) flush_chunk();
}

void ObjectLine::begin_object(std::string_view key) {
  open(key);
  text_ += '{';
  // Arrays and objects share this one flag, so a second list must not be opened inside an
  // unfinished one.
  first_element_ = true;
}

void ObjectLine::object_entry(std::string_view key, const Json& value) {
  separate();
  append_key(key);
  text_ += dump(value);
  if (text_.size() >= CHUNK) flush_chunk();
}

void ObjectLine::print() {
  text_ += "}\n";
  flush_chunk();
  std::fflush(out_);
}

void ObjectLine::flush_chunk() {
  std::fwrite(text_.data(), 1, text_.size(), out_);
  text_.clear();
}

void ObjectLine::open(std::string_view key) {
  // Not judged from the text gathered: a chunk may have gone out just before.
  if (!first_member_) text_ += ',';
  first_member_ = false;
  append_key(key);
}

void ObjectLine::separate() {
  if (!first_element_) text_ += ',';
  first_element_ = false;
}

void ObjectLine::append_key(std::string_view key) {
  text_ += dump(Json(std::string(key)));
  text_ += ':';
}

}  // namespace pactline::cli
