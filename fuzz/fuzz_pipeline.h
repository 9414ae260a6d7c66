#pragma once

#include <string>

namespace pactline::fuzz {

// Opens `bytes` as a .docx and runs everything a user can make the program do
// with it: display model, every analysis, every candidate switched on, the
// formatters, saving, and opening the result again. The program's own error
// kinds are normal outcomes; a changed wording aborts.
void run_pipeline(std::string bytes);

// The same for the save with tracked changes: every candidate switched on and applied as
// revisions, the copy written and opened again. Aborts when the copy's wording (deleted
// text included, as a reviewer can reject) differs from the source's, when two revisions
// of the save share an id or one lies outside 1..2^31-1.
void run_tracked_pipeline(std::string bytes);

}  // namespace pactline::fuzz
