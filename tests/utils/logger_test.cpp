#include "app/utils/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace pactline::logging {
namespace {

namespace fs = std::filesystem;

// One process, one logger: every check of the configured logger lives in this test.
TEST(Logger, configures_once_formats_lines_and_rotates_into_three_files) {
  testing::TempDir dir;
  const fs::path logs = dir.path() / "logs";
  auto& logger = setup_logger(file_utils::path_string(logs));
  EXPECT_EQ(logger.name(), "quorvel_pactline");
  EXPECT_EQ(logger.sinks().size(), 2u);  // console and app.log
  setup_logger(file_utils::path_string(dir.path() / "elsewhere"));
  setup_logger(std::nullopt);
  EXPECT_EQ(get_logger().sinks().size(), 2u);
  EXPECT_EQ(&get_logger(), &logger);
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));

  get_logger().info("取り込み完了: {} (段落数={})", "契約書.docx", 12);
  get_logger().warn("注意");
  get_logger().error("失敗");
  const std::string first = testing::read_bytes(file_utils::path_string(logs / "app.log"));
  const std::regex line(
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[INFO\] quorvel_pactline: 取り込み完了: 契約書\.docx \(段落数=12\)\n)"
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[WARNING\] quorvel_pactline: 注意\n)"
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[ERROR\] quorvel_pactline: 失敗\n)");
  EXPECT_TRUE(std::regex_match(first, line)) << first;

  // Fill past the threshold four times: exactly three files remain, none over the limit.
  const std::string payload(1000, 'x');
  for (int i = 0; i < 4 * 540; ++i) get_logger().info("{}", payload);
  int files = 0;
  for (const auto& e : fs::directory_iterator(logs)) {
    ++files;
    EXPECT_LT(fs::file_size(e.path()), LOG_ROTATE_BYTES) << e.path();
  }
  EXPECT_EQ(files, 3);
  EXPECT_TRUE(fs::exists(logs / "app.log.1"));
  EXPECT_TRUE(fs::exists(logs / "app.log.2"));
  // A rolled-over generation is nearly full: rotation happens just before the limit.
  EXPECT_GT(fs::file_size(logs / "app.log.1"), LOG_ROTATE_BYTES - 2000);

  log_error_with_details("ファイル自動オープン失敗: x", std::runtime_error("boom"));
  const std::string current = testing::read_bytes(file_utils::path_string(logs / "app.log"));
  EXPECT_NE(current.find("[ERROR] quorvel_pactline: ファイル自動オープン失敗: x\n  std::runtime_error: boom\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pactline::logging
