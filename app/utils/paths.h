#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Every folder and file the program uses, computed afresh at each call.
namespace pactline::paths {

// True for an installed build; false when run from the project tree.
bool is_frozen();
std::string app_base_dir();
// The user data folder, settings.json and the log folder: all "" when the account has
// no home folder, and then the program keeps its settings in memory and writes no log.
std::string user_data_dir();
std::string settings_path();
std::string log_dir();
std::string sample_docs_dir();
std::string docs_dir();
std::string readme_path();
// assets/app.ico, then _internal/assets/app.ico; absent when neither exists.
std::optional<std::string> app_icon_path();
// Creates the user data folder and its log folder; errors are ignored.
void ensure_user_dirs();
// ("frozen", "True"/"False") then the six folders, in the order of the start-up log.
std::vector<std::pair<std::string, std::string>> describe();

// The development run keeps user files in the project tree, or in the folder this
// environment variable names; an installed build ignores it.
inline constexpr const char* DEV_DATA_DIR_VARIABLE = "PACTLINE_DEV_DATA_DIR";
std::string development_data_dir();

// The user data folder for a run mode, with the environment read as given; without
// APPDATA and HOME, the account's home folder (`account_home`, from the password
// database); "" when there is none either, and then nothing is written.
std::string resolve_user_data_dir(bool frozen, const std::string& base_dir, const char* appdata,
                                  const char* home, const std::string& account_home = "");
// The home folder of the running account in the password database; "" when unknown.
std::string account_home_dir();

}  // namespace pactline::paths
