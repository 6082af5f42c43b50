// Real copies of the game on one data folder: a second copy while one runs, and runs killed
// with SIGKILL the moment their play log has a new row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/common/GameRun.h"
#include "tests/common/StoreLogAudit.h"

namespace fs = std::filesystem;

namespace {
// A copy of the game running beside the test.
class RunningGame {
 public:
  explicit RunningGame(const std::string& args) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/bin/sh", "sh", "-c", ("exec " + std::string(BRONDEL_BINARY) + " " + args + " >/dev/null 2>&1").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~RunningGame() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() {
    if (reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
  }
  // Signals the game and returns how it ended: the exit code, or -signal.
  int Stop(int signal) {
    if (!reaped_) {
      ::kill(pid_, signal);
      ::waitpid(pid_, &status_, 0);
      reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// Polls until `done` holds or the game ends; false after 20 s or when the game ended first.
template <class F>
bool WaitFor(RunningGame& game, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    if (!game.Running()) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

long long StageRows(const fs::path& folder) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2((folder / "ldata").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 50);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t_stage_record;", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

// Every file of a folder with the size and a hash of its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), folder).string()] =
        std::to_string(bytes.str().size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes.str()));
  }
  return files;
}

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brondel_datafolder_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    data = dir / "data";
    settings = std::make_unique<OfflineSettings>(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Args(const std::string& args) const {
    return "--headless --data-dir " + data.string() + settings->option() + " " + args;
  }
  fs::path Script(const std::string& name, const std::string& text) const {
    const fs::path file = dir / name;
    std::ofstream(file) << text;
    return file;
  }

  fs::path dir, data;
  std::unique_ptr<OfflineSettings> settings;
};
}  // namespace

TEST_F(DataFolder, ASecondCopySaysTheFolderIsTakenAndTouchesNothing) {
  const fs::path up = dir / "up.json";
  RunningGame idle(Args("--seconds 100000 --script " + Script("idle.txt", "0.5 dump " + up.string() + "\n").string()));
  ASSERT_TRUE(WaitFor(idle, [&] { return fs::exists(up); })) << "the first copy did not come up";
  const auto before = Contents(data);

  const GameRun second = RunGameBinary(Args("--start course:1 --bot --seconds 45"), dir / "second.txt");
  EXPECT_EQ(second.exitCode, 3) << second.output;
  EXPECT_NE(second.output.find("another copy of the game (process " + std::to_string(idle.pid()) + ")"),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find(data.string()), std::string::npos) << second.output;
  EXPECT_EQ(std::count(second.output.begin(), second.output.end(), '\n'), 1) << second.output;
  EXPECT_EQ(Contents(data), before) << "the second copy changed the folder";

  // The first copy goes as always; then the folder is free for the next.
  EXPECT_EQ(idle.Stop(SIGTERM), 0);
  const GameRun next = RunGameBinary(Args("--start course:1 --bot --seconds 45"), dir / "next.txt");
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_GT(AuditStoreAgainstLog(data).bests["StageBest_1_1"], 0);
}

TEST_F(DataFolder, AKillRightAfterAPlayLogRowFindsItsPlayTicketsAndBestsInTheStore) {
  // A first course run that ends normally: a stage best to replay against.
  ASSERT_EQ(RunGameBinary(Args("--start course:1 --bot --seconds 45"), dir / "first.txt").exitCode, 0);
  struct Case {
    const char* name;
    std::string args;
  };
  const Case cases[] = {
      // No shot: the stage ends far below its best, so the result keeps no record.
      {"a replay that keeps no best, killed on its result", "--start course:1"},
      {"a stage left from the pause, killed on the title",
       "--start course:1 --script " +
           Script("pause.txt", "8.0 tap PushedPauseButton\n9.0 tap PushedExitButton\n").string()},
      {"a bot's stage, killed as its bests are kept", "--start course:2 --bot"},
  };
  std::map<std::string, int> bests = AuditStoreAgainstLog(data).bests;
  for (const Case& c : cases) {
    const long long rows = StageRows(data);
    RunningGame game(Args("--seconds 100000 " + c.args));
    ASSERT_TRUE(WaitFor(game, [&] { return StageRows(data) > rows; })) << c.name;
    EXPECT_EQ(game.Stop(SIGKILL), -SIGKILL) << c.name;
    const StoreLogAudit audit = AuditStoreAgainstLog(data);
    EXPECT_TRUE(audit.Clean()) << c.name << ":\n" << audit.Describe();
    EXPECT_EQ(BestsThatWentDown(bests, audit.bests), std::vector<std::string>{}) << c.name;
    bests = audit.bests;
  }
}
