#pragma once

#include <QString>

namespace pactline::ui {

// Opens a file or a folder with the application the desktop associates with it.
// False when nothing could open it (no default application, no opener program),
// so that the caller can tell the user instead of failing silently.
bool open_with_desktop(const QString& path);

}  // namespace pactline::ui
