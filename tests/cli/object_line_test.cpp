/*
 * Checks that an object written through ObjectLine stays one valid line of JSON even when its
 * values are longer than a chunk. Each case writes its members to a temporary file, and the text
 * is read back, parsed and compared with the expected tree.
 */
#include "cli/object_line.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace pactline::cli {
namespace {

// The line starts at the beginning of an empty file, so the position after print() is its length.
// The rewind is needed for reading from the start, and C also requires such a step between writing
// and reading one stream.
std::string written(void (*write)(ObjectLine&)) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  ObjectLine line(file);
  write(line);
  line.print();
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
  return text;
}

// Whatever went out in chunks, the line is one valid object with every member in order.
TEST(ObjectLine, stays_one_valid_object_across_chunks) {
  // Longer than a whole chunk by itself. It is static so that the lambdas can use it without a
  // capture; with a capture they would not convert to function pointers.
  static const std::string big(ObjectLine::CHUNK + 10, 'x');
  struct Case {
    const char* name;
    void (*write)(ObjectLine&);
    Json expected;
  };
  const Case cases[] = {
      {"last element fills a chunk",
       [](ObjectLine& l) {
         l.member("a", 1);
         l.array_member("list", 2, [](std::size_t i) { return i == 0 ? Json("s") : Json(big); });
         l.member("after", true);
       },
       Json{{"a", 1}, {"list", {"s", big}}, {"after", true}}},
      {"elements one by one, a chunk in the middle",
       [](ObjectLine& l) {
         l.begin_array("list");
         l.array_element(big);
         l.array_element(2);
         l.end_array();
         l.begin_array("empty");
         l.end_array();
         l.object_member("map", std::vector<std::pair<std::string, Json>>{{"k", "v"}, {"big", big}});
         l.member("after", 3);
       },
       Json{{"list", {big, 2}}, {"empty", Json::array()}, {"map", {{"k", "v"}, {"big", big}}}, {"after", 3}}},
  };
  for (const Case& c : cases) {
    const std::string text = written(c.write);
    ASSERT_FALSE(text.empty()) << c.name;
    EXPECT_EQ(text.back(), '\n') << c.name;
    // The first newline is also the last character, so none lies inside the line.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << c.name;
    // With exceptions off, bad JSON gives a discarded value, and the case can be reported by name
    // with the start of its text.
    const Json parsed = Json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << c.name << ": " << text.substr(0, 80);
    EXPECT_EQ(parsed, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace pactline::cli
