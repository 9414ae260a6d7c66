/*
 * Shows Qt's modal message boxes and file choosers, and hands files to the desktop's default
 * application. Callers reach it through prompter(), which picks between a built-in QtPrompter and
 * a replacement held in one file-level pointer. Most methods are a single toolkit call; open_path
 * has a path of its own outside Windows and macOS, where it starts a helper process and judges the
 * exit code.
 */
#include "app/ui/prompter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "app/utils/logger.h"

namespace pactline::ui {

bool QtPrompter::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

bool QtPrompter::ask_yes_no_default_yes(QWidget* parent, const QString& title, const QString& text) {
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

void QtPrompter::info(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

int QtPrompter::info_with_actions(QWidget* parent, const QString& title, const QString& text,
                                  const QStringList& actions) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
  // Filled in the order of `actions`, so an index here is an index there. With two actions, a
  // click on the second gives 1.
  std::vector<QPushButton*> buttons;
  for (const QString& action : actions) buttons.push_back(box.addButton(action, QMessageBox::ActionRole));
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

void QtPrompter::warning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

void QtPrompter::error(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::critical(parent, title, text);
}

QString QtPrompter::choose_open_file(QWidget* parent, const QString& title, const QStringList& filters,
                                     const QString& start_dir) {
  return QFileDialog::getOpenFileName(parent, title, start_dir, filters.join(";;"));
}

QString QtPrompter::choose_folder(QWidget* parent, const QString& title, const QString& start_dir) {
  return QFileDialog::getExistingDirectory(parent, title, start_dir);
}

bool QtPrompter::open_path(const QString& path) {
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
  // Owned by the application object, since the process may outlive this call; it deletes itself
  // once it finishes.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start(program, {path});
  if (!process->waitForStarted(3000)) {
    logging::get_logger().warn("xdg-open did not start for {}", path.toStdString());
    // A process that never started emits no finished signal, so the connection above would not
    // free it.
    process->deleteLater();
    return false;
  }
  // A launcher that is still running after a while has handed the file on.
  if (!process->waitForFinished(4000)) return true;
  // Still readable here: deleteLater waits for the event loop, which has not run again yet.
  const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
  if (!ok) logging::get_logger().warn("xdg-open exited with {} for {}", process->exitCode(), path.toStdString());
  return ok;
#endif
}

namespace {
// Not owned; null selects the built-in prompter.
Prompter* current = nullptr;
}

// The pointer is read at each call, so a replacement takes effect from the next call on, but not
// for a reference obtained earlier.
Prompter& prompter() {
  static QtPrompter real;
  return current ? *current : real;
}

// The replacement must stay alive until another call here removes it; nullptr brings back the
// built-in one.
void set_prompter(Prompter* replacement) { current = replacement; }

}  // namespace pactline::ui
