#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace pactline::ui {

// Everything the program asks of the desktop: message boxes, choosers, and opening a
// file or folder with its default application. Tests put a scripted one in place.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
  // The same with はい as the answer Enter gives.
  virtual bool ask_yes_no_default_yes(QWidget* parent, const QString& title, const QString& text) {
    return ask_yes_no(parent, title, text);
  }
  virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
  // An information box with buttons for `actions` beside its OK; the index of the action that
  // closed it, or -1 for OK.
  virtual int info_with_actions(QWidget* parent, const QString& title, const QString& text, const QStringList& actions) {
    info(parent, title, text);
    (void)actions;
    return -1;
  }
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
  // Filters as "Word文書 (*.docx)"; opens in `start_dir` when given; "" when cancelled.
  virtual QString choose_open_file(QWidget* parent, const QString& title, const QStringList& filters,
                                   const QString& start_dir = {}) = 0;
  virtual QString choose_folder(QWidget* parent, const QString& title, const QString& start_dir) = 0;
  // Opens a file or a folder with the application the desktop associates with it.
  // False when nothing could open it (no default application, no opener program),
  // so that the caller can tell the user instead of failing silently.
  virtual bool open_path(const QString& path) = 0;
};

// Message boxes and choosers of the toolkit, modal and parented to the given window,
// and the desktop's own open action.
class QtPrompter final : public Prompter {
 public:
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
  bool ask_yes_no_default_yes(QWidget* parent, const QString& title, const QString& text) override;
  void info(QWidget* parent, const QString& title, const QString& text) override;
  int info_with_actions(QWidget* parent, const QString& title, const QString& text, const QStringList& actions) override;
  void warning(QWidget* parent, const QString& title, const QString& text) override;
  void error(QWidget* parent, const QString& title, const QString& text) override;
  QString choose_open_file(QWidget* parent, const QString& title, const QStringList& filters,
                           const QString& start_dir = {}) override;
  QString choose_folder(QWidget* parent, const QString& title, const QString& start_dir) override;
  bool open_path(const QString& path) override;
};

// The process-wide prompter (a QtPrompter unless a test put another in place).
Prompter& prompter();
void set_prompter(Prompter* replacement);

}  // namespace pactline::ui
