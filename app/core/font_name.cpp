#include "app/core/font_name.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace pactline::core {

namespace {

struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

const std::string& FontName::intern(std::string_view name) {
  // Models are built on worker threads as well as the window's. Never freed: the names a
  // process meets are few, and every model keeps pointing at them.
  static std::mutex guard;
  static auto* pool = new std::unordered_set<std::string, Hash, std::equal_to<>>();
  const std::lock_guard lock(guard);
  const auto found = pool->find(name);
  return found != pool->end() ? *found : *pool->emplace(name).first;
}

}  // namespace pactline::core
