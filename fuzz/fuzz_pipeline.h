#pragma once

#include <string>

namespace pactline::fuzz {

// Opens `bytes` as a .docx and runs everything a user can make the program do
// with it: display model, every analysis, every candidate switched on, the
// formatters, saving, and opening the result again. The program's own error
// kinds are normal outcomes; a changed wording aborts.
void run_pipeline(std::string bytes);

}  // namespace pactline::fuzz
