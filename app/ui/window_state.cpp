/*
 * Keeps window geometry, the last folder and the recent files in an INI file between runs. Loading
 * and saving both ask window_state_file for the path, and an empty path turns both off.
 */
#include "app/ui/window_state.h"

#include <QSettings>

#include <algorithm>

#include "app/utils/logger.h"
#include "app/utils/paths.h"

namespace pactline::ui {

namespace {
// Title bar and borders of a typical frame, which the available area must also hold.
constexpr int FRAME_W = 16;
constexpr int FRAME_H = 40;
}  // namespace

// A variable, not a plain function, so assigning another callable redirects loading and saving
// together.
std::function<QString()> window_state_file = [] {
  const std::string dir = paths::user_data_dir();
  return dir.empty() ? QString() : QString::fromStdString(dir) + "/window_state.ini";
};

WindowState load_window_state() {
  if (window_state_file().isEmpty()) return {};  // no user data folder
  QSettings file(window_state_file(), QSettings::IniFormat);
  WindowState state;
  state.geometry = file.value("window/geometry").toByteArray();
  state.last_open_dir = file.value("files/last_open_dir").toString();
  state.recent_files = file.value("files/recent").toStringList();
  while (state.recent_files.size() > RECENT_FILES_KEPT) state.recent_files.removeLast();
  return state;
}

void save_window_state(const WindowState& state) {
  if (window_state_file().isEmpty()) return;
  QSettings file(window_state_file(), QSettings::IniFormat);
  file.setValue("window/geometry", state.geometry);
  file.setValue("files/last_open_dir", state.last_open_dir);
  file.setValue("files/recent", state.recent_files);
  // QSettings writes lazily; syncing now lets status() report a failed write.
  file.sync();
  if (file.status() != QSettings::NoError) {
    logging::get_logger().warn("window state not saved: {}", window_state_file().toStdString());
  }
}

// Removing first moves a known file to the front instead of listing it twice: b added to [a, b, c]
// gives [b, a, c].
QStringList with_recent_file(QStringList recent, const QString& path) {
  recent.removeAll(path);
  recent.prepend(path);
  while (recent.size() > RECENT_FILES_KEPT) recent.removeLast();
  return recent;
}

QSize clamped_window_size(QSize wanted, const QRect& available) {
  if (!available.isValid()) return wanted;
  // On a 1920 by 1080 area the limit is 1904 by 1040. The floors of 320 and 240 keep the limit
  // usable on tiny areas, and a smaller wanted size is kept.
  return {std::min(wanted.width(), std::max(320, available.width() - FRAME_W)),
          std::min(wanted.height(), std::max(240, available.height() - FRAME_H))};
}

}  // namespace pactline::ui
