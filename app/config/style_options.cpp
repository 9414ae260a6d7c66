#include "app/config/style_options.h"

#include <cstdio>

#include "app/utils/text.h"

namespace pactline::config {

namespace {

using Json = nlohmann::ordered_json;

// The value as the message quotes it; a long one is cut, at a character's start.
std::string given(const Json& value) {
  constexpr std::size_t MOST_BYTES = 60;
  std::string out = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (out.size() <= MOST_BYTES) return out;
  std::size_t cut = MOST_BYTES;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
  return out + "…";
}

// Reads an option of the map, if given, into `field`; a bad value leaves the default and a problem.
class Reader {
 public:
  Reader(const Json& options, StyleOptions& out) : options_(options), out_(out) {}

  void text(const char* key, std::string& field) {
    const Json* value = find(key);
    if (!value) return;
    if (value->is_string()) {
      field = value->get<std::string>();
    } else {
      problem(key, std::string("設定「") + key + "」は文字列で指定してください（指定値: " + given(*value) + "）。");
    }
  }

  // A number, a text that reads as one, or a switch (1 or 0).
  bool number(const char* key, double& field) {
    const Json* value = find(key);
    if (!value) return true;
    std::optional<double> read;
    if (value->is_boolean()) read = value->get<bool>() ? 1.0 : 0.0;
    if (value->is_number()) read = value->get<double>();
    if (value->is_string()) read = text::parse_number(value->get_ref<const std::string&>());
    if (!read) {
      problem(key, std::string("設定「") + key + "」は数値で指定してください（指定値: " + given(*value) + "）。");
      return false;
    }
    field = *read;
    return true;
  }

  void problem(const char* key, std::string message) { out_.problems.push_back({key, std::move(message)}); }

 private:
  const Json* find(const char* key) const {
    if (!options_.is_object()) return nullptr;
    const auto it = options_.find(key);
    return it == options_.end() ? nullptr : &*it;
  }

  const Json& options_;
  StyleOptions& out_;
};

}  // namespace

StyleOptions StyleOptions::read(const Json& options) {
  StyleOptions out;
  Reader r(options, out);
  r.text("font_policy", out.font_policy);
  r.text("east_asia_font", out.east_asia_font);
  r.text("latin_font", out.latin_font);
  double pt = out.font_size;
  if (r.number("font_size", pt)) {
    // A size Word does not accept would be written into every run with a size of its own.
    if (pt >= FONT_SIZE_MIN_PT && pt <= FONT_SIZE_MAX_PT) {  // NaN fails both
      out.font_size = pt;
    } else {
      char shown[64];
      std::snprintf(shown, sizeof shown, "%g", pt);
      r.problem("font_size",
                std::string("設定「font_size」は 1〜1638 ポイントの範囲で指定してください（指定値: ") + shown + "）。");
    }
  }
  r.number("line_spacing", out.line_spacing);
  r.text("margin_policy", out.margin_policy);
  r.text("article_style", out.article_style);
  r.text("indent_policy", out.indent_policy);
  r.text("space_normalize_policy", out.space_normalize_policy);
  return out;
}

bool StyleOptions::usable(std::string_view key) const {
  for (const Problem& p : problems) {
    if (p.key == key) return false;
  }
  return true;
}

Json StyleOptions::to_json() const {
  Json style = Json::object();
  style["font_policy"] = font_policy;
  // 和文フォント (w:eastAsia) and 欧文フォント (w:ascii / w:hAnsi).
  style["east_asia_font"] = east_asia_font;
  style["latin_font"] = latin_font;
  style["font_size"] = font_size;
  style["line_spacing"] = line_spacing;
  style["margin_policy"] = margin_policy;
  style["article_style"] = article_style;
  style["indent_policy"] = indent_policy;
  style["space_normalize_policy"] = space_normalize_policy;
  return style;
}

std::string problem_text(const StyleOptions& options, std::string_view separator) {
  std::string out;
  for (const StyleOptions::Problem& p : options.problems) {
    if (!out.empty()) out += separator;
    out += p.message;
  }
  return out;
}

}  // namespace pactline::config
