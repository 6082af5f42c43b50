// The game and its tools as a desktop user meets them: what a run without a display, bad
// settings or missing assets says, --version and --help, the log file, the data folder that
// cannot be written, a machine without sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/common/GameRun.h"

namespace fs = std::filesystem;

namespace {
// Runs `command` through the shell, output and errors together.
GameRun RunCommand(const std::string& command, const fs::path& outputFile) {
  const int status = std::system((command + " > " + outputFile.string() + " 2>&1").c_str());
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

class DesktopHabits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brondel_desktop_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    settings = std::make_unique<OfflineSettings>(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The game with `env` before it (a shell prefix such as "env -u DISPLAY").
  GameRun Game(const std::string& env, const std::string& args) {
    return RunCommand(env + " " + BRONDEL_BINARY + " " + args, dir / "out.txt");
  }
  std::string Data() const { return " --data-dir " + (dir / "data").string(); }

  fs::path dir;
  std::unique_ptr<OfflineSettings> settings;
};

const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
}  // namespace

TEST_F(DesktopHabits, ARunThatCannotStartSaysWhyInOneLineAndTouchesNoDataFolder) {
  std::ofstream(dir / "broken.json") << "{\"DefaultAppSVURL\": ";
  struct Case {
    const char* name;
    std::string env, args, says;
  };
  const Case cases[] = {
      {"no display", kNoDisplay, "--seconds 1", "no display"},
      {"settings file missing", "", "--headless --seconds 1 --settings " + (dir / "none.json").string(),
       (dir / "none.json").string()},
      {"settings file not JSON", "", "--headless --seconds 1 --settings " + (dir / "broken.json").string(),
       (dir / "broken.json").string() + "' is not a JSON object"},
      {"assets missing", "BRONDEL_ASSET_DIR=" + (dir / "no-assets").string(), "--headless --seconds 1",
       (dir / "no-assets").string()},
  };
  for (const Case& c : cases) {
    const GameRun r = Game(c.env, c.args + Data());
    EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.name << ": " << r.output;
    EXPECT_FALSE(fs::exists(dir / "data")) << c.name;
  }
  // Headless runs and an explicitly asked video driver need no display.
  EXPECT_EQ(Game(kNoDisplay, "--headless --seconds 0.5" + settings->option() + Data()).exitCode, 0);
  EXPECT_EQ(Game(kNoDisplay + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_STATE_HOME=" + dir.string(),
                 "--virtual-clock --seconds 0.5" + settings->option() + Data())
                .exitCode,
            0);
}

TEST_F(DesktopHabits, VersionAndHelpAnswerBeforeAnyFileIsOpened) {
  const fs::path cwd = dir / "cwd";
  fs::create_directories(cwd);
  struct Case {
    std::string binary, args, says;
  };
  const Case cases[] = {
      {BRONDEL_BINARY, "--version", "brondel 1."},
      {BRONDEL_SERVER_BINARY, "--version", "brondel-server 1."},
      {BRONDEL_SERVER_BINARY, "admin --help", "usage: brondel-server admin gift add"},
      {BRONDEL_LDATA_BINARY, "--version", "brondel-ldata 1."},
      {BRONDEL_LDATA_BINARY, "--help", "usage: brondel-ldata OUTPUT_FILE"},
      {BRONDEL_IMAGEDIFF_BINARY, "--version", "imagediff 1."},
  };
  for (const Case& c : cases) {
    const GameRun r = RunCommand("cd " + cwd.string() + " && " + c.binary + " " + c.args, dir / "out.txt");
    EXPECT_EQ(r.exitCode, 0) << c.binary << " " << c.args << ": " << r.output;
    EXPECT_EQ(r.output.rfind(c.says, 0), 0u) << c.binary << " " << c.args << ": " << r.output;
  }
  EXPECT_TRUE(fs::is_empty(cwd)) << "a --help or --version made a file";
  EXPECT_EQ(RunCommand(std::string(BRONDEL_LDATA_BINARY) + " --bogus", dir / "out.txt").exitCode, 2);
}

TEST_F(DesktopHabits, ADesktopRunKeepsALogFileRotatedBySizeAndOneLineForAMissingSoundDevice) {
  const fs::path state = dir / "state";
  const fs::path log = state / "brondel" / "brondel.log";
  fs::create_directories(log.parent_path());
  std::ofstream(log) << std::string(2 * 1024 * 1024, 'x') << "\n";  // a log grown past its size
  // ALSA with a configuration that knows no device: what a machine without a sound card says.
  const fs::path alsa = dir / "alsa.conf";
  std::ofstream(alsa) << "\n";
  const GameRun r = Game(kNoDisplay + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" +
                             alsa.string() + " XDG_STATE_HOME=" + state.string(),
                         "--virtual-clock --seconds 2 --log-level debug" + settings->option() + Data());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("audio: no audio device"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(log.string() + ".1"));
  ASSERT_TRUE(fs::exists(log));
  EXPECT_LT(fs::file_size(log), 1024u * 1024u);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(" warning audio: no audio device"), std::string::npos) << text.str();
  // stderr shows warnings and errors only; the file keeps what the level asks for.
  EXPECT_EQ(r.output.find("[brondel info]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[brondel debug]"), std::string::npos) << r.output;
}

TEST_F(DesktopHabits, ADataFolderThatCannotBeWrittenIsShownOnTheTitle) {
  std::ofstream(dir / "file") << "x";  // a file where the folder should be: unwritable even for root
  const fs::path folder = dir / "file" / "data";
  const fs::path dump = dir / "dump.json";
  for (const char* lang : {"en", "ja"}) {
    const GameRun r = Game("", std::string("--headless --seconds 3 --lang ") + lang + settings->option() +
                                   " --data-dir " + folder.string() + " --dump-state " + dump.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dump);
    const nlohmann::json title = nlohmann::json::parse(in, nullptr, false)["game"]["title"];
    const std::string expected = std::string(lang) == "ja"
                                     ? "進行状況を保存できません:\n" + folder.string() + " に書き込めません"
                                     : "Progress can't be saved:\n" + folder.string() + " is not writable";
    EXPECT_EQ(title["notSaved"], expected) << lang;
  }
  // A folder that takes files says nothing.
  ASSERT_EQ(Game("", "--headless --seconds 3" + settings->option() + Data() + " --dump-state " + dump.string())
                .exitCode,
            0);
  std::ifstream in(dump);
  EXPECT_TRUE(nlohmann::json::parse(in, nullptr, false)["game"]["title"]["notSaved"].is_null());
}
