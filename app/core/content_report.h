#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/docx/content_inventory.h"

namespace pactline::docx {
class WordDocument;
}

// What the formatting leaves alone in a document, told to the user.
namespace pactline::core {

struct ContentReport {
  docx::ContentInventory inventory;

  bool empty() const;
  // One complete Japanese sentence per kind of content left alone.
  std::vector<std::string> summary_lines() const;
  nlohmann::ordered_json to_json() const;
};

ContentReport build_content_report(const docx::WordDocument& document);
// Opens the file itself; failures propagate as the document layer's error.
ContentReport build_content_report(const std::string& path);

// The one-line block drawn in place of a table: "［表 3行×2列：整形の対象外］".
std::string table_placeholder_text(const docx::TableInfo& table);

}  // namespace pactline::core
