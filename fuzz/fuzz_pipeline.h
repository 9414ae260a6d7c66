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

// The contract checks of `check`: on `bytes` as a .docx when it starts as a zip does, else
// on its lines as the paragraphs. Every finding needs a message; each input has a time budget.
void run_check(std::string bytes);

// The package writer: `bytes` opened as a zip and written again with one part replaced.
// The copy must hold every entry in its order under its name, the others that the source
// reads reading the same, the replaced one as given.
void run_package_writer(std::string bytes);

// The wording check of the saved copy: `bytes` as a .docx, formatted with every candidate,
// saved in memory and checked as a save is checked. The check must find the wording
// unchanged, and read the same whether the source's wording came from the open or the file.
void run_saved_wording(std::string bytes);

}  // namespace pactline::fuzz
