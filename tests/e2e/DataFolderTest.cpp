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
#include "tests/common/RunningGame.h"
#include "tests/common/StoreLogAudit.h"

namespace fs = std::filesystem;

namespace {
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
  RunningGame idle(BRONDEL_BINARY, Args("--seconds 100000 --script " + Script("idle.txt", "0.5 dump " + up.string() + "\n").string()));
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
    const long long rows = CountStageRows(data);
    RunningGame game(BRONDEL_BINARY, Args("--seconds 100000 " + c.args));
    ASSERT_TRUE(WaitFor(game, [&] { return CountStageRows(data) > rows; })) << c.name;
    EXPECT_EQ(game.Stop(SIGKILL), -SIGKILL) << c.name;
    const StoreLogAudit audit = AuditStoreAgainstLog(data);
    EXPECT_TRUE(audit.Clean()) << c.name << ":\n" << audit.Describe();
    EXPECT_EQ(BestsThatWentDown(bests, audit.bests), std::vector<std::string>{}) << c.name;
    bests = audit.bests;
  }
}
