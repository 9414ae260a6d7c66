#pragma once

#include <stdexcept>
#include <string>

namespace pactline::docx {

// A document that cannot be opened or saved. The message is a short Japanese
// sentence that reads well after "ファイルを開けませんでした: ".
class DocxError : public std::runtime_error {
 public:
  explicit DocxError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pactline::docx
