/*
 * Brings the program up in a fixed order and then runs its event loop. run_application creates the
 * user folders, starts the log, sets DPI awareness and loads the settings before a QApplication
 * exists; the translation, the window and the message boxes come after it. The log starts early
 * because the later steps write to it. run_application owns the settings store and passes it to
 * the window by reference, so the store must outlive the window.
 */
#include "app/ui/startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <spdlog/logger.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/constants.h"
#include "app/ui/main_window.h"
#include "app/ui/prompter.h"
#include "app/utils/logger.h"
#include "app/utils/paths.h"

namespace pactline::ui {

void log_banner(spdlog::logger& log) {
  const std::string rule(60, '=');
  log.info("{}", rule);
  log.info("{}  v{}", APP_NAME, APP_VERSION);
  log.info("{}", rule);
  log.info("frozen = {}", paths::is_frozen() ? "True" : "False");
}

// Looks both functions up at run time, so the program starts even where a DLL or function is
// absent. Windows expects the awareness to be set before any window exists, hence the call ahead
// of QApplication.
void _enable_high_dpi(spdlog::logger& log) {
#ifdef _WIN32
  using SetAwareness = HRESULT(WINAPI*)(int);
  using SetAware = BOOL(WINAPI*)();
  // Replaced below when shcore loads but lacks the function, and logged only if the user32 attempt
  // fails as well.
  std::string first_failure = "shcore not available";
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    if (auto set = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"))) {
      set(2);
      log.info("DPI awareness: Per-Monitor (2)");
      return;
    }
    first_failure = "SetProcessDpiAwareness not found";
  }
  if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
    if (auto aware = reinterpret_cast<SetAware>(GetProcAddress(user32, "SetProcessDPIAware"))) {
      aware();
      log.info("DPI awareness: user32 SetProcessDPIAware fallback");
      return;
    }
  }
  log.info("DPI awareness: skipped ({} / {})", first_failure, "SetProcessDPIAware not found");
#else
  (void)log;
#endif
}

std::unique_ptr<config::SettingsManager> load_settings_for_startup(const std::string& settings_path) {
  auto store = std::make_unique<config::SettingsManager>(settings_path);
  try {
    store->load();
  } catch (...) {
    // The file stays as it is: only the user's saving of settings writes it.
    logging::log_error_with_details("settings.json 読み込みで予期せぬ例外。既定値で続行します。", std::current_exception());
    // A new store is used so that nothing from the interrupted load() is carried over.
    store = std::make_unique<config::SettingsManager>(settings_path);
  }
  if (!store->load_problem().empty()) logging::get_logger().warn("{}", store->load_problem());
  return store;
}

void tell_settings_problem(QWidget* parent, const config::SettingsManager& store) {
  if (store.load_problem().empty()) return;
  prompter().warning(parent, "設定ファイル", QString::fromStdString(store.load_problem()));
}

bool install_qt_japanese(QCoreApplication& app, spdlog::logger& log) {
  // Installing a translator does not transfer ownership, so `app` is its parent and keeps it
  // alive. On failure it is deleted here.
  auto* translator = new QTranslator(&app);
  // The system's copy first; beside the executable is where a Windows installation keeps it.
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + "/translations",
                               QCoreApplication::applicationDirPath()};
  for (const QString& folder : folders) {
    // Tries names from specific to general, such as qtbase_ja_JP before qtbase_ja; the first
    // folder with a match wins.
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_", folder)) {
      QCoreApplication::installTranslator(translator);
      log.info("Qt translation loaded: {}", translator->filePath().toStdString());
      return true;
    }
  }
  log.warn("Qt translation qtbase_ja not found; standard buttons stay in English");
  delete translator;
  return false;
}

int run_application(int argc, char** argv) {
  paths::ensure_user_dirs();
  auto& log = logging::setup_logger(paths::log_dir());
  log_banner(log);
  _enable_high_dpi(log);
  for (const auto& [key, value] : paths::describe()) log.info("  path {} = {}", key, value);
  auto store = load_settings_for_startup(paths::settings_path());
  log.info("settings.json ロード完了 (first_run={})", store->is_first_run() ? "True" : "False");

  QApplication app(argc, argv);
  install_qt_japanese(app, log);
  try {
    MainWindow window(*store);
    window.show();
    // After show(), so the message has a visible parent, and ahead of the wizard.
    tell_settings_problem(&window, *store);
    window.show_wizard_if_first_run();
    app.exec();
  } catch (const std::exception& e) {
    logging::log_error_with_details(std::string("致命的エラー: ") + e.what(), e);
    // Showing the box can throw as well; the error is already logged, and the exit status stays 1.
    try {
      QMessageBox::critical(nullptr, "起動エラー",
                            QString::fromStdString("アプリの起動中にエラーが発生しました。詳しい内容はログに記録しました。\n\nログ: " +
                                                   paths::log_dir()));
    } catch (...) {
    }
    return 1;
  }
  log.info("=== アプリ正常終了 ===");
  return 0;
}

}  // namespace pactline::ui
