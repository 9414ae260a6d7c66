#pragma once

#include <memory>
#include <string>

#include "app/config/settings_manager.h"

class QCoreApplication;
class QWidget;

namespace spdlog {
class logger;
}

// The start-up sequence of the program, in steps that tests can run one by one.
namespace pactline::ui {

// Banner, run mode and the seven "  path" lines.
void log_banner(spdlog::logger& log);
// Raises the process's DPI awareness on Windows; does nothing elsewhere.
void _enable_high_dpi(spdlog::logger& log);
// Loads settings.json; when that fails unexpectedly, continues on defaults (no first
// run). The file is never written here.
std::unique_ptr<config::SettingsManager> load_settings_for_startup(const std::string& settings_path);
// Tells the user, once, that the settings file in place could not be used.
void tell_settings_problem(QWidget* parent, const config::SettingsManager& store);
// Loads Qt's own Japanese texts (standard buttons, file dialogs); false when none is found.
bool install_qt_japanese(QCoreApplication& app, spdlog::logger& log);
// The whole program: returns the process's exit status.
int run_application(int argc, char** argv);

}  // namespace pactline::ui
