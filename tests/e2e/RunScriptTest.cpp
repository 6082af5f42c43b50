// scripts/run.sh starts its own server on the port asked for and plays only against it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/common/RefusedPort.h"

namespace fs = std::filesystem;

namespace {
// The output holds both standard output and standard error, and the exit code is -1 when the
// command did not exit normally.
struct ScriptRun {
  int exitCode;
  std::string output;
};

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; clearing the folder first
    // removes what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() / ("brondel_runsh_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The first argument becomes assignments for env, the second follows the script's name.
  // XDG_DATA_HOME points into the test's folder, so data kept there goes away in TearDown.
  ScriptRun Run(const std::string& env, const std::string& args) {
    const fs::path out = dir / "out.txt";
    const std::string command = "env RUN_SKIP_BUILD=1 BUILD_DIR=" BRONDEL_BUILD_DIR " XDG_DATA_HOME=" +
                                dir.string() + " " + env + " " BRONDEL_SOURCE_DIR "/scripts/run.sh " + args +
                                " > " + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
  }
  std::string GameArgs() const {
    return "--headless --seconds 3 --data-dir " + (dir / "game").string() + " --dump-state " +
           (dir / "dump.json").string();
  }

  fs::path dir;
};
}  // namespace

TEST_F(RunScript, APortTakenByAnotherProgramStopsTheScriptBeforeTheGame) {
  RefusedPort foreign;  // bound by someone else (listening or not, the server cannot have it)
  ASSERT_GT(foreign.port(), 0);
  const std::string port = std::to_string(foreign.port());
  // Each entry is environment, bar, arguments, so both ways of naming a port are tried. With port
  // 5000 the first gives BRONDEL_PORT=5000 and no option, the second no variable and "--port 5000
  // ", whose last space parts it from the game's arguments.
  for (const std::string& how : {"BRONDEL_PORT=" + port + "|", "|--port " + port + " "}) {
    const auto bar = how.find('|');
    const ScriptRun r = Run(how.substr(0, bar), how.substr(bar + 1) + GameArgs());
    EXPECT_EQ(r.exitCode, 1) << how << ": " << r.output;
    EXPECT_NE(r.output.find("did not start on port " + port), std::string::npos) << how << ": " << r.output;
    // The game would get this folder as its data folder, and the test does not create it, so its
    // absence shows that the game was not started.
    EXPECT_FALSE(fs::exists(dir / "game")) << how << ": the game ran against a foreign server";
  }
}

TEST_F(RunScript, TheGamePlaysAgainstTheServerStartedOnTheChosenPort) {
  int port = 0;
  {
    RefusedPort free;  // a port nobody uses, let go again for the script's server
    port = free.port();
  }
  const ScriptRun r = Run("", "--port " + std::to_string(port) + " " + GameArgs());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("listening on http://127.0.0.1:" + std::to_string(port) + "/"), std::string::npos)
      << r.output;
  std::ifstream in(dir / "dump.json");
  const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  // The new player's id came from that server.
  EXPECT_NE(dump["game"]["userId"].get<std::string>(), "") << r.output;
}
