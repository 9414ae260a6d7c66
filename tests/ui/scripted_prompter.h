#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "app/ui/prompter.h"

namespace pactline::testing {

// Stands in for the desktop: answers message boxes and choosers and takes the requests
// to open a file from a script; anything unexpected fails the test.
class ScriptedPrompter final : public ui::Prompter {
 public:
  struct Step {
    std::string kind;  // "yes_no", "info", "warning", "error", "open_file", "folder", "open"
    std::string answer;  // "yes"/"no" (for "open": whether it opened), or the chosen path ("" = cancelled)
  };
  struct Seen {
    std::string kind;
    std::string title;
    std::string text;
  };

  ScriptedPrompter() { ui::set_prompter(this); }
  ~ScriptedPrompter() override {
    ui::set_prompter(nullptr);
    EXPECT_TRUE(script.empty()) << script.size() << " scripted prompts were never shown";
  }

  void expect(std::string kind, std::string answer = "") { script.push_back({std::move(kind), std::move(answer)}); }

  bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
    return take("yes_no", title, text) == "yes";
  }
  void info(QWidget*, const QString& title, const QString& text) override { take("info", title, text); }
  // Scripted as "info"; the answer is the label of the button pressed ("" for OK).
  int info_with_actions(QWidget*, const QString& title, const QString& text, const QStringList& actions) override {
    const std::string answer = take("info", title, text);
    last_actions = actions;
    return answer.empty() ? -1 : static_cast<int>(actions.indexOf(QString::fromStdString(answer)));
  }
  void warning(QWidget*, const QString& title, const QString& text) override { take("warning", title, text); }
  void error(QWidget*, const QString& title, const QString& text) override { take("error", title, text); }
  QString choose_open_file(QWidget*, const QString& title, const QStringList& filters,
                           const QString& start_dir = {}) override {
    last_open_start = start_dir.toStdString();
    return QString::fromStdString(take("open_file", title, filters.join(";;")));
  }
  QString choose_folder(QWidget*, const QString& title, const QString& start) override {
    return QString::fromStdString(take("folder", title, start));
  }
  // Scripted as "open"; the path is recorded as the text.
  bool open_path(const QString& path) override { return take("open", "", path) == "yes"; }

  std::deque<Step> script;
  std::vector<Seen> seen;
  std::string last_open_start;  // the folder the last file chooser opened in
  QStringList last_actions;     // the buttons of the last box with actions

 private:
  std::string take(const std::string& kind, const QString& title, const QString& text) {
    seen.push_back({kind, title.toStdString(), text.toStdString()});
    if (script.empty()) {
      ADD_FAILURE() << "unexpected prompt " << kind << ": " << title.toStdString() << "\n" << text.toStdString();
      return "";
    }
    Step step = script.front();
    script.pop_front();
    EXPECT_EQ(step.kind, kind) << title.toStdString();
    return step.answer;
  }
};

}  // namespace pactline::testing
