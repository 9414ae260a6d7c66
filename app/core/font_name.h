#pragma once

#include <optional>
#include <string>
#include <string_view>

// A font name as the display model holds it: one pointer into a pool of the names seen, since
// a long contract's hundreds of thousands of runs name a handful of fonts.
namespace pactline::core {

class FontName {
 public:
  FontName() = default;
  FontName(std::nullopt_t) {}
  FontName(std::string_view name) : name_(&intern(name)) {}
  FontName(const char* name) : FontName(std::string_view(name)) {}
  FontName(const std::string& name) : FontName(std::string_view(name)) {}
  FontName(const std::optional<std::string_view>& name) : name_(name ? &intern(*name) : nullptr) {}
  FontName(const std::optional<std::string>& name) : name_(name ? &intern(*name) : nullptr) {}

  bool has_value() const { return name_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  // Only with a value.
  const std::string& operator*() const { return *name_; }
  const std::string* operator->() const { return name_; }
  std::string value_or(std::string_view fallback) const { return name_ ? *name_ : std::string(fallback); }

  // Equal names are the same entry of the pool.
  bool operator==(const FontName&) const = default;
  bool operator==(std::nullopt_t) const { return name_ == nullptr; }

 private:
  // The pool's entry for `name`; entries stay put and are never removed. Safe from any thread.
  static const std::string& intern(std::string_view name);
  const std::string* name_ = nullptr;
};

}  // namespace pactline::core
