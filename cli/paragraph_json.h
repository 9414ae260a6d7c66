#pragma once

#include <string>
#include <string_view>

#include "app/core/display_model.h"

namespace pactline::cli {

// Appends `text` as a JSON string, byte for byte what the JSON library writes for it
// (invalid UTF-8 replaced). Text that is valid UTF-8 is copied in stretches.
void append_json_string(std::string& out, std::string_view text);

// Appends one paragraph of a model as a JSON object, written field by field: a model of a
// long contract has hundreds of thousands of runs, and building a JSON tree for each cost
// more than the model itself. Byte for byte what dumping the equivalent tree writes.
void append_paragraph_json(std::string& out, const core::ParagraphStyle& paragraph);

}  // namespace pactline::cli
