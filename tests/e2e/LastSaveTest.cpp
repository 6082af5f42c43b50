// Settings changed since the game last saved survive every way out of a run: its end, the
// window closed mid-stage, and a stop signal. Starting course 1 counts a play ("PlayCnt") that
// nothing saves before the run ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/common/GameRun.h"

namespace fs = std::filesystem;

namespace {
class LastSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brondel_lastsave_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a window without a display
    settings = std::make_unique<OfflineSettings>(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Common() const {
    return "--start course:1 --data-dir " + (dir / "data").string() + settings->option();
  }
  fs::path Script(const std::string& text) const {
    const fs::path file = dir / "script.txt";
    std::ofstream(file) << text;
    return file;
  }
  // The next start's view of the store.
  nlohmann::json StoredPrefs() {
    const fs::path dump = dir / "next.json";
    const GameRun r = RunGameBinary("--headless --seconds 0.1 --data-dir " + (dir / "data").string() +
                                        settings->option() + " --dump-state " + dump.string(),
                                    dir / "next.txt");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dump);
    return nlohmann::json::parse(in, nullptr, false)["game"]["prefs"];
  }

  fs::path dir;
  std::unique_ptr<OfflineSettings> settings;
};
}  // namespace

TEST_F(LastSave, TheRunsEndAndAClosedWindowKeepTheCountedPlay) {
  struct Case {
    const char* name;
    std::string args;
  };
  const Case cases[] = {
      {"end of the run", "--headless --seconds 2.5"},
      // Closing the window mid-stage: SDL's quit event, long before the run would end.
      {"window closed", "--virtual-clock --seconds 600 --script " + Script("2.5 close\n").string()},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "data");
    const fs::path dump = dir / "exit.json";
    const GameRun r =
        RunGameBinary(c.args + " " + Common() + " --dump-state " + dump.string(), dir / "run.txt");
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.output;
    std::ifstream in(dump);
    const nlohmann::json exit = nlohmann::json::parse(in, nullptr, false);
    EXPECT_LT(exit["realTime"].get<double>(), 5.0) << c.name;
    EXPECT_TRUE(exit["activeScene"].get<std::string>().starts_with("Stage")) << c.name;
    EXPECT_EQ(StoredPrefs()["PlayCnt"], 1) << c.name;
  }
}

TEST_F(LastSave, AStopSignalMidStageKeepsTheCountedPlay) {
  const fs::path marker = dir / "playing.json";
  const std::string args = "--headless --seconds 100000 " + Common() + " --script " +
                           Script("4.0 dump " + marker.string() + "\n").string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c",
            ("exec " + std::string(BRONDEL_BINARY) + " " + args + " >/dev/null 2>&1").c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The dump at 4 s says the stage is under way; the run itself would go on for a day.
  int status = 0;
  bool exited = false;
  while (!fs::exists(marker) && !(exited = ::waitpid(pid, &status, WNOHANG) == pid))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(exited) << "the game ended before the signal";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(StoredPrefs()["PlayCnt"], 1);
}
