#include "app/ui/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "app/utils/logger.h"

namespace pactline::ui {

bool open_with_desktop(const QString& path) {
#if defined(_WIN32) || defined(__APPLE__)
  // The shell's open action reports a missing association itself.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
  // The toolkit starts xdg-open detached and calls that a success even when no
  // application is associated; its exit status is the only honest answer.
  const QString program = QStandardPaths::findExecutable("xdg-open");
  if (program.isEmpty()) {
    logging::get_logger().warn("xdg-open not found; cannot open {}", path.toStdString());
    return false;
  }
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start(program, {path});
  if (!process->waitForStarted(3000)) {
    logging::get_logger().warn("xdg-open did not start for {}", path.toStdString());
    process->deleteLater();
    return false;
  }
  // A launcher that is still running after a while has handed the file on.
  if (!process->waitForFinished(4000)) return true;
  const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
  if (!ok) logging::get_logger().warn("xdg-open exited with {} for {}", process->exitCode(), path.toStdString());
  return ok;
#endif
}

}  // namespace pactline::ui
