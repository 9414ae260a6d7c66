#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace pactline::core {

// An immutable text shared by its copies. A run's text appears in the candidates of
// several kinds, before and after alike; holding it once keeps the candidates of a
// long contract light. A text may be a stretch of a larger one (a run of its paragraph,
// a paragraph of the body's text): it shares that block, which lives while any
// stretch of it does.
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string_view text);
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
  SharedText(const char* text) : SharedText(std::string_view(text)) {}
  SharedText(const SharedText& other) noexcept;
  SharedText(SharedText&& other) noexcept;
  SharedText& operator=(const SharedText& other) noexcept;
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText();

  std::string_view view() const { return {data(), size_}; }
  operator std::string_view() const { return view(); }
  const char* data() const;
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // `length` bytes from `begin`, sharing this text's block; both must lie within it.
  SharedText slice(std::size_t begin, std::size_t length) const;

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
  // For test messages.
  friend void PrintTo(const SharedText& text, std::ostream* out);

 private:
  struct Block;  // a count of holders, then the characters
  void release() noexcept;

  Block* block_ = nullptr;
  // A text is a part's at most, and a part is far below 4 GB: two counts fit where a
  // pointer would, and a candidate's three texts stay small.
  std::uint32_t offset_ = 0;
  std::uint32_t size_ = 0;
};

}  // namespace pactline::core
