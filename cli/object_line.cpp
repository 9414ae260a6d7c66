/*
 * Gathers the line in text_ and passes it to the stream whenever it reaches CHUNK, with print()
 * sending the rest. Commas are written before an item, from two flags that outlive a flush. All
 * arrays and objects share first_element_, so one must be ended before the next begins.
 */
#include "cli/object_line.h"

namespace pactline::cli {

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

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
  // Going through dump quotes and escapes the key, so a key holding a" comes out as "a\"".
  text_ += dump(Json(std::string(key)));
  text_ += ':';
}

}  // namespace pactline::cli
