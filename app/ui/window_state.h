#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// What the window remembers between runs apart from the settings: its size,
// position and maximized state, and the folder of the last imported file. It lives
// in a small file of its own in the user data folder.
namespace pactline::ui {

struct WindowState {
  QByteArray geometry;  // as QWidget::saveGeometry gives it
  QString last_open_dir;
  QStringList recent_files;  // the last imported files, newest first
};

inline constexpr int RECENT_FILES_KEPT = 5;
// `path` put first in `recent`, once, and the list cut to RECENT_FILES_KEPT.
QStringList with_recent_file(QStringList recent, const QString& path);

// The file's path; a seam so that tests keep their own.
extern std::function<QString()> window_state_file;

WindowState load_window_state();
// Failures are logged, never shown: losing the window's place is no reason to bother the user.
void save_window_state(const WindowState& state);

// The first size of the window: `wanted`, shrunk to fit the available screen area
// (`available` is the screen less task bars) with room for the window frame.
QSize clamped_window_size(QSize wanted, const QRect& available);

}  // namespace pactline::ui
