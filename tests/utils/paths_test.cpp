/*
 * Checks where the program keeps its files in a packaged run and in a development run.
 * resolve_user_data_dir takes all it depends on as arguments, so the packaged cases can be tried
 * from a development build. The other functions are asked as the program would ask them and
 * compared with PACTLINE_SOURCE_DIR or with a folder set through DEV_DATA_DIR_VARIABLE.
 */
#include "app/utils/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/config/settings_manager.h"
#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"
#include "tests/support/isolated_user_data.h"

namespace pactline::paths {
namespace {

namespace fs = std::filesystem;

TEST(Paths, packaged_run_uses_appdata_or_home) {
  const std::string base = "/opt/app";
  EXPECT_EQ(resolve_user_data_dir(true, base, "/appdata", "/home/u"), "/appdata/QuorvelPactline");
  // An empty application data folder counts as unset, like the null in the next case.
  EXPECT_EQ(resolve_user_data_dir(true, base, "", "/home/u"), "/home/u/QuorvelPactline");
  EXPECT_EQ(resolve_user_data_dir(true, base, nullptr, "/home/u"), "/home/u/QuorvelPactline");
}

// HOME unset or empty: the account's home from the password database, never the working
// folder; with none, no folder at all (and so no settings file and no log).
TEST(Paths, packaged_run_without_home_uses_the_accounts_home_or_none) {
  const std::string base = "/opt/app";
  // The cast gives both entries one type; a bare nullptr beside "" would not compile in this list.
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(resolve_user_data_dir(true, base, nullptr, home, "/home/pw"), "/home/pw/QuorvelPactline");
    EXPECT_EQ(resolve_user_data_dir(true, base, nullptr, home, ""), "");
    // A relative account home is refused, as it would be resolved against the working folder.
    EXPECT_EQ(resolve_user_data_dir(true, base, nullptr, home, "relative"), "");
  }
  EXPECT_EQ(resolve_user_data_dir(true, base, nullptr, "/home/u", "/home/pw"), "/home/u/QuorvelPactline");
  // The real account may have no home, so empty is accepted here, but a relative path is not.
  const std::string account = account_home_dir();
  EXPECT_TRUE(account.empty() || fs::path(account).is_absolute()) << account;
  // With an empty path, loading does not throw and does not count as a first run; only saving
  // fails.
  config::SettingsManager nowhere("");
  EXPECT_NO_THROW(nowhere.load());
  EXPECT_FALSE(nowhere.is_first_run());
  EXPECT_THROW(nowhere.save(), std::system_error);
}

TEST(Paths, development_run_keeps_user_files_in_the_project_root) {
  EXPECT_FALSE(is_frozen());
  // In a development run the other two folders are ignored, even when both are given.
  EXPECT_EQ(resolve_user_data_dir(false, "/src", "/appdata", "/home/u"), "/src");
  const fs::path root = PACTLINE_SOURCE_DIR;
  EXPECT_EQ(fs::path(app_base_dir()), root);
  EXPECT_EQ(fs::path(sample_docs_dir()), root / "sample_docs");
  EXPECT_EQ(fs::path(docs_dir()), root / "docs");
  EXPECT_EQ(fs::path(readme_path()), root / "README.txt");
  {
    // Cleared so that a value already in the environment cannot hide the default; the block ends
    // this before the variable is set below.
    const testing::ScopedEnv unset(DEV_DATA_DIR_VARIABLE, nullptr);
    EXPECT_EQ(fs::path(settings_path()), root / "settings.json");
    EXPECT_EQ(fs::path(log_dir()), root / "logs");
  }
  // The tests' own folder, named by the environment, takes the place of the project root.
  const testing::ScopedEnv moved(DEV_DATA_DIR_VARIABLE, "/tmp/elsewhere");
  EXPECT_EQ(user_data_dir(), "/tmp/elsewhere");
  EXPECT_EQ(fs::path(settings_path()), fs::path("/tmp/elsewhere/settings.json"));
  EXPECT_EQ(fs::path(log_dir()), fs::path("/tmp/elsewhere/logs"));
  // Only user files move with the variable; the program's own folder stays.
  EXPECT_EQ(fs::path(app_base_dir()), root);
}

TEST(Paths, describe_lists_seven_entries_in_order) {
  const auto d = describe();
  // Must stop the test on failure, because the loop below indexes the seven keys by d.size().
  ASSERT_EQ(d.size(), 7u);
  const char* keys[] = {"frozen", "app_base_dir", "user_data_dir", "settings_path",
                        "log_dir", "sample_docs_dir", "docs_dir"};
  for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].first, keys[i]);
  EXPECT_EQ(d[0].second, "False");
}

TEST(Paths, icon_is_the_first_existing_candidate) {
  const fs::path root = PACTLINE_SOURCE_DIR;
  const auto icon = app_icon_path();
  // Only the branch that fits this source tree runs: assets comes before _internal, and with
  // neither icon the result is empty.
  if (fs::exists(root / "assets" / "app.ico")) {
    ASSERT_TRUE(icon);
    EXPECT_EQ(fs::path(*icon), root / "assets" / "app.ico");
  } else if (fs::exists(root / "_internal" / "assets" / "app.ico")) {
    ASSERT_TRUE(icon);
    EXPECT_EQ(fs::path(*icon), root / "_internal" / "assets" / "app.ico");
  } else {
    EXPECT_FALSE(icon);
  }
}

}  // namespace
}  // namespace pactline::paths
