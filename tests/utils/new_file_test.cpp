#include "app/utils/new_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>

#include "app/utils/file_utils.h"
#include "tests/support/docx_builder.h"

namespace pactline::file_utils {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(path_string(e.path().filename()));
  return out;
}

// Stands for a file system without hard links and without the rename that refuses to
// replace (FAT and exFAT through the usual FUSE drivers), each refusing with `err`.
int refusal = 0;
struct WithoutLinks {
  SaveSystemCalls saved = _save_system_calls();
  explicit WithoutLinks(int err) {
    refusal = err;
    _save_system_calls().link = [](const char*, const char*, int) {
      errno = refusal;
      return -1;
    };
    _save_system_calls().rename_no_replace = [](const char*, const char*) {
      errno = refusal;
      return -1;
    };
    _save_system_calls().open_unnamed = [](const char*) {
      errno = EOPNOTSUPP;
      return -1;
    };
  }
  ~WithoutLinks() { _save_system_calls() = saved; }
};

TEST(WriteNewFile, saves_where_there_are_neither_hard_links_nor_a_rename_that_refuses_to_replace) {
  for (const int err : {EXDEV, EPERM, EINVAL, ENOTSUP}) {
    SCOPED_TRACE(err);
    TempDir dir;
    WithoutLinks fat(err);
    const std::string first = write_new_file(path_string(dir.path() / "a_整形済み.docx"), "ours");
    EXPECT_EQ(testing::read_bytes(first), "ours");
    // A taken name is never replaced: the next number is used.
    dir.write("b(2).docx", "someone else's");
    const std::string wanted = path_string(dir.path() / "b.docx");
    dir.write("b.docx", "the user's");
    const std::string second = write_new_file(path_string(dir.path() / "b(2).docx"), "second", wanted);
    EXPECT_EQ(path_string(u8path(second).filename()), "b(3).docx");
    EXPECT_EQ(testing::read_bytes(second), "second");
    EXPECT_EQ(testing::read_bytes(path_string(dir.path() / "b(2).docx")), "someone else's");
    EXPECT_EQ(testing::read_bytes(wanted), "the user's");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a_整形済み.docx", "b.docx", "b(2).docx", "b(3).docx"}));
  }
}

TEST(WriteNewFile, the_clean_up_removes_only_the_programs_own_leftovers) {
  TempDir dir;
  const auto three_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(3);
  const std::string killed = dir.write(".pactline-12.tmp", "left by a killed run a minute ago");
  fs::last_write_time(u8path(killed), fs::file_time_type::clock::now() - std::chrono::minutes(1));
  // Not locked yet, but only just created: the save that made it may be about to lock it.
  const std::string starting = dir.write(".pactline-56.tmp", "");
  const std::string running = dir.write(".pactline-34.tmp", "another run is writing this");
  // The user's own files that merely look alike, however old.
  const std::vector<std::string> users = {".pactline-メモ.tmp", ".pactline-.tmp", ".pactline-12x.tmp",
                                          ".pactline-1-zz.tmp", "notes.tmp", ".pactline-5.tmp.bak"};
  for (const std::string& name : users) {
    fs::last_write_time(u8path(dir.write(name, "the user's")), three_hours_ago);
  }
  const int held = ::open(u8path(running).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (auto write : {&write_new_file, &_write_new_file_named}) {
    const std::string written = write(path_string(dir.path() / "x.docx"), "data", "");
    EXPECT_EQ(testing::read_bytes(written), "data");
    fs::remove(u8path(written));
  }
  ::close(held);
  EXPECT_FALSE(fs::exists(u8path(killed)));
  EXPECT_TRUE(fs::exists(u8path(running)));
  EXPECT_TRUE(fs::exists(u8path(starting)));
  for (const std::string& name : users) EXPECT_TRUE(fs::exists(dir.path() / u8path(name))) << name;
  EXPECT_EQ(_own_temp_tag(".pactline-4294967295.tmp"), std::string());
  EXPECT_EQ(_own_temp_tag(".pactline-7-0123456789abcdef.tmp"), std::string("0123456789abcdef"));
  EXPECT_EQ(_own_temp_tag(".pactline-12345678901.tmp"), std::nullopt);
  EXPECT_EQ(_own_temp_tag(".pactline-7-0123456789ABCDEF.tmp"), std::nullopt);
}

// The stage of the save at which the child process is ended, and by which signal.
int stop_signal = 0;
std::string stop_at;  // "temporary": the complete temporary file; "reserved": the empty name taken too

void stop_here(const std::string& path) {
  const bool reserved = path.find(".pactline-") == std::string::npos;
  if ((stop_at == "reserved") == reserved) ::raise(stop_signal);
}

// A test run started with a signal ignored (nohup) still sees the handlers a user's run has.
const bool default_dispositions = [] {
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
  return true;
}();

void save_until_stopped(const fs::path& folder, int sig, const std::string& stage) {
  WithoutLinks fat(EPERM);
  stop_signal = sig;
  stop_at = stage;
  _save_system_calls().before_publish = &stop_here;
  write_new_file(path_string(folder / "契約書_整形済み.docx"), std::string(1 << 20, 'x'));
  std::_Exit(0);
}

TEST(WriteNewFileDeathTest, a_signal_during_a_save_leaves_nothing_and_a_kill_is_cleared_by_the_next_save) {
  for (const std::string stage : {"temporary", "reserved"}) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(stage + " " + std::to_string(sig));
      TempDir dir;
      dir.write("契約書.docx", "source");
      EXPECT_EXIT(save_until_stopped(dir.path(), sig, stage), ::testing::KilledBySignal(sig), "");
      EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"契約書.docx"}));
    }
    // A kill leaves the temporary file (and the empty name it had taken); the next save
    // into the folder removes both and takes the name again.
    TempDir dir;
    EXPECT_EXIT(save_until_stopped(dir.path(), SIGKILL, stage), ::testing::KilledBySignal(SIGKILL), "");
    const auto left = names_in(dir.path());
    EXPECT_EQ(left.size(), stage == "reserved" ? 2u : 1u);
    if (stage == "reserved") {
      EXPECT_EQ(fs::file_size(dir.path() / "契約書_整形済み.docx"), 0u);
    }
    // The next save comes a minute later.
    for (const auto& e : fs::directory_iterator(dir.path())) {
      fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(1));
    }
    WithoutLinks fat(EPERM);
    const std::string written = write_new_file(path_string(dir.path() / "契約書_整形済み.docx"), "complete");
    EXPECT_EQ(path_string(u8path(written).filename()), "契約書_整形済み.docx");
    EXPECT_EQ(testing::read_bytes(written), "complete");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"契約書_整形済み.docx"}));
  }
}

}  // namespace
}  // namespace pactline::file_utils
