#include "app/ui/prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pactline::ui {

bool QtPrompter::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void QtPrompter::info(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

bool QtPrompter::info_with_action(QWidget* parent, const QString& title, const QString& text, const QString& action) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
  QPushButton* extra = box.addButton(action, QMessageBox::ActionRole);
  box.exec();
  return box.clickedButton() == extra;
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

namespace {
Prompter* current = nullptr;
}

Prompter& prompter() {
  static QtPrompter real;
  return current ? *current : real;
}

void set_prompter(Prompter* replacement) { current = replacement; }

}  // namespace pactline::ui
