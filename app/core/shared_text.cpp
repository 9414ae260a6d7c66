/*
 * Keeps each text in one heap block, a holder count followed by the bytes, which copies and slices
 * point into instead of duplicating. Copies raise the count, moves pass it on, and the release of
 * the last holder frees the block. An empty text has no block at all. No terminating zero is
 * stored, so data() must be read together with size().
 */
#include "app/core/shared_text.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace pactline::core {

struct SharedText::Block {
  std::atomic<std::size_t> holders{1};
  // The characters follow the block in the same allocation.
  char* chars() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// Offsets and sizes are 32-bit: a longer text is refused rather than cut by the cast.
std::uint32_t checked_size(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text too long");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

SharedText::SharedText(std::string_view text) {
  if (text.empty()) return;
  size_ = checked_size(text.size());
  // One allocation: the count and the characters side by side.
  void* memory = ::operator new(sizeof(Block) + text.size());
  block_ = new (memory) Block;
  std::memcpy(block_->chars(), text.data(), text.size());
}

SharedText::SharedText(const SharedText& other) noexcept
    : block_(other.block_), offset_(other.offset_), size_(other.size_) {
  // Relaxed is enough, as the other text already holds the block and keeps it alive.
  if (block_) block_->holders.fetch_add(1, std::memory_order_relaxed);
}

SharedText::SharedText(SharedText&& other) noexcept
    : block_(other.block_), offset_(other.offset_), size_(other.size_) {
  other.block_ = nullptr;
  other.offset_ = 0;
  other.size_ = 0;
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
  if (this != &other) {
    if (other.block_) other.block_->holders.fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = other.block_;
    offset_ = other.offset_;
    size_ = other.size_;
  }
  return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
  if (this != &other) {
    release();
    block_ = other.block_;
    offset_ = other.offset_;
    size_ = other.size_;
    other.block_ = nullptr;
    other.offset_ = 0;
    other.size_ = 0;
  }
  return *this;
}

SharedText::~SharedText() { release(); }

void SharedText::release() noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this was the last holder;
  // acquire-release puts the other holders' accesses before the free.
  if (block_ && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block_->~Block();
    ::operator delete(block_);
  }
  block_ = nullptr;
}

const char* SharedText::data() const { return block_ ? block_->chars() + offset_ : ""; }

SharedText SharedText::slice(std::size_t begin, std::size_t length) const {
  // Subtracting avoids the wrap that begin + length could have with a huge length.
  if (begin > size_ || length > size_ - begin) throw std::out_of_range("slice beyond the text");
  SharedText out;
  if (length == 0) return out;  // an empty text holds nothing
  out = *this;
  out.offset_ = offset_ + static_cast<std::uint32_t>(begin);
  out.size_ = static_cast<std::uint32_t>(length);
  return out;
}

void PrintTo(const SharedText& text, std::ostream* out) { *out << '"' << text.view() << '"'; }

}  // namespace pactline::core
