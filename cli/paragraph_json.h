#pragma once

#include <string>
#include <string_view>

#include "app/core/display_model.h"

namespace pactline::cli {

// Appends one paragraph of a model as a JSON object, written field by field: a model of a
// long contract has hundreds of thousands of runs, and building a JSON tree for each cost
// more than the model itself. Byte for byte what dumping the equivalent tree writes.
void append_paragraph_json(std::string& out, const core::ParagraphStyle& paragraph);

}  // namespace pactline::cli
