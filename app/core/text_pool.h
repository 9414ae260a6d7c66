#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "app/core/shared_text.h"

namespace pactline::core {

// Hands out one SharedText per distinct text. The candidates of a contract repeat a
// handful of reasons and font names tens of thousands of times; each would otherwise
// hold its own copy on the heap.
class TextPool {
 public:
  const SharedText& intern(std::string_view text) {
    const auto it = texts_.find(text);
    if (it != texts_.end()) return it->second;
    std::string key(text);
    SharedText shared(key);
    return texts_.emplace(std::move(key), std::move(shared)).first->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, SharedText, Hash, std::equal_to<>> texts_;
};

}  // namespace pactline::core
