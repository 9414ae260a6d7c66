#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pactline::cli {

using Json = nlohmann::ordered_json;

// JSON text of one value on one line; invalid UTF-8 is replaced rather than refused, and
// U+2028 and U+2029 are escaped.
std::string dump(const Json& value);

// One JSON object on one line, written member by member and element by element, so
// that no JSON tree of a whole document is ever built: destroying a large tree
// allocates, which ends the program when the memory has run short. The text goes out
// in chunks as it is made, so that the whole line is never held either (it is the size
// of the document many times over).
class ObjectLine {
 public:
  explicit ObjectLine(std::FILE* out = stdout) : out_(out) {}

  void member(std::string_view key, const Json& value);
  // A member whose value is an array of `count` elements, each produced by `element(i)`.
  template <typename F>
  void array_member(std::string_view key, std::size_t count, F element) {
    begin_array(key);
    for (std::size_t i = 0; i < count; ++i) array_element(element(i));
    end_array();
  }
  // The same, element by element, for elements that are made (and freed) in turn.
  void begin_array(std::string_view key);
  void array_element(const Json& value);
  // An element whose JSON text `write(std::string&)` appends itself, for elements many
  // enough that building a tree for each would cost more than the rest of the command.
  template <typename F>
  void array_element_written(F write) {
    separate();
    write(text_);
    if (text_.size() >= CHUNK) flush_chunk();
  }
  void end_array() { text_ += ']'; }
  // A member whose value is an object, given as (key, value) pairs with unique keys.
  template <typename Pairs>
  void object_member(std::string_view key, const Pairs& pairs) {
    begin_object(key);
    for (const auto& [k, v] : pairs) object_entry(k, v);
    end_object();
  }
  // The same, entry by entry; the keys must be unique.
  void begin_object(std::string_view key);
  void object_entry(std::string_view key, const Json& value);
  // The same with the value's JSON text appended by `write(std::string&)`.
  template <typename F>
  void object_entry_written(std::string_view key, F write) {
    separate();
    append_key(key);
    write(text_);
    if (text_.size() >= CHUNK) flush_chunk();
  }
  void end_object() { text_ += '}'; }
  // Closes the object and ends the line.
  void print();

  // Text is handed out once this much has gathered.
  static constexpr std::size_t CHUNK = 1 << 16;

 private:
  void flush_chunk();
  void open(std::string_view key);
  void separate();  // the comma before every element or entry but the first
  void append_key(std::string_view key);

  std::FILE* out_;
  std::string text_ = "{";
  bool first_member_ = true;
  bool first_element_ = true;
};

}  // namespace pactline::cli
