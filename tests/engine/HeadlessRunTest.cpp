// Runs the real game binary headless, the way tests, benchmarks and bug reports do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/GameRun.h"

namespace fs = std::filesystem;

namespace {
// The parser throws on a missing or broken file, so a run that wrote no dump fails the test here
// instead of yielding an empty value.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // reuse the name, and each starts on an empty folder because TearDown removes it.
    dir = fs::temp_directory_path() / ("brondel_headless_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    settings = std::make_unique<OfflineSettings>(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Every run gets settings of its own.
  GameRun RunGame(const std::string& args) {
    return RunGameBinary(args + settings->option(), dir / "output.txt");
  }
  fs::path dir;
  // Held by pointer because it is built from dir, which is known only once SetUp runs.
  std::unique_ptr<OfflineSettings> settings;
};
}  // namespace

TEST_F(HeadlessRun, DumpMatchesTwoSecondsAtTheTargetFrameRate) {
  const fs::path dump = dir / "out.json";
  GameRun r = RunGame("--headless --seconds 2 --data-dir " + (dir / "data").string() + " --dump-state " +
                      dump.string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto j = ReadJson(dump);
  // No frame rate is given, so this pins the default: 60 frames in 2 seconds is 30 per second.
  // Both clocks must agree with the frame count exactly, however long the run really took.
  EXPECT_EQ(j["frame"], 60);
  EXPECT_DOUBLE_EQ(j["time"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(j["realTime"].get<double>(), 2.0);
  for (const char* key : {"scenes", "activeScene", "sounds", "buttons", "game"})
    EXPECT_TRUE(j.contains(key)) << key;
  // A first start on an empty folder: the title is up and the store holds its first values.
  EXPECT_EQ(j["scenes"], nlohmann::json::parse(R"(["Base", "Title"])"));
  EXPECT_EQ(j["game"]["phase"], "Title");
  EXPECT_EQ(j["game"]["fields"]["numOfTicketFree"], 10);
  EXPECT_FLOAT_EQ(j["game"]["fields"]["SEVolume"].get<float>(), 0.7f);
  EXPECT_FLOAT_EQ(j["game"]["fields"]["BGMVolume"].get<float>(), 0.5f);
  EXPECT_TRUE(j["game"]["prefs"].contains("dtGiftTime"));
  EXPECT_TRUE(j["game"]["prefs"].contains("dtStoreReview"));
  EXPECT_EQ(j["game"]["dialog"], nullptr);
}

TEST_F(HeadlessRun, TheSameScriptGivesTheSameDumpTwice) {
  const fs::path script = dir / "play.txt";
  // Each line is a time in seconds, a command and its arguments. The dump at 0.5 s falls on frame
  // 30 at 60 frames per second, and the 1.5 s run ends on frame 90, as checked below.
  std::ofstream(script) << "0.2 down 270 800\n0.3 move 270 500\n0.35 up 270 400\n0.5 dump "
                        << (dir / "mid.json").string() << "\n1.0 background\n1.2 foreground\n";
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path dump = dir / ("run" + std::to_string(i) + ".json");
    // Whatever could differ between the runs is pinned or separated: the clock starts at a fixed
    // moment, and each run has a data folder of its own, so the second is a first start too.
    GameRun r = RunGame("--headless --seconds 1.5 --fps 60 --clock-start 2026-03-01T09:05:07 --data-dir " +
                        (dir / ("data" + std::to_string(i))).string() + " --script " + script.string() +
                        " --dump-state " + dump.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Parsing and writing the dump again makes the comparison one of content, not of layout.
    dumps[i] = ReadJson(dump).dump();
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  // Both runs write this file to the same path, so it is the second run's dump that is read.
  EXPECT_EQ(ReadJson(dir / "mid.json")["frame"], 30);
  EXPECT_EQ(ReadJson(dir / "run0.json")["frame"], 90);
}

TEST_F(HeadlessRun, BadCommandLinesAndScriptsStopBeforeTheRun) {
  struct Case {
    std::string args;
    std::string message;
  };
  const fs::path script = dir / "bad.txt";
  std::ofstream(script) << "0.1 down 1 2\n0.2 flick 3 4\n";
  // Each row pairs arguments with a fragment of the message they must print. The values fail for
  // different reasons: 2026-02-30 has the right shape but is no calendar day, 540 lacks a height,
  // and the last row points into folders that don't exist.
  const Case cases[] = {
      {"--headless --script " + script.string(), "line 2: unknown command 'flick'"},
      {"--headless --fps zero", "--fps needs a frame rate"},
      {"--headless --screen 540", "--screen needs WIDTHxHEIGHT"},
      {"--headless --lang fr", "--lang takes en or ja"},
      {"--headless --clock-start 2026-02-30T00:00:00", "--clock-start needs"},
      {"--frobnicate", "unknown option '--frobnicate'"},
      {"--headless --script " + (dir / "missing.txt").string(), "cannot read the input script"},
      {"--headless --msaa 3", "--msaa takes 0, 2, 4 or 8"},
      {"--headless --region mars", "--region takes eea or other"},
      {"--headless --ads " + (dir / "missing.json").string(), "cannot read"},
      {"--headless --frame-stats " + (dir / "no" / "such" / "folder.csv").string(),
       "cannot write the frame statistics file"},
  };
  for (const Case& c : cases) {
    // A folder of the test's own: on the default one, any copy of the game running beside the
    // test (another test, a player) makes a run stop as "another copy" (exit 3) before the check.
    GameRun r = RunGame(c.args + " --data-dir " + (dir / "data").string());
    // 2 is the code for a refused command line, distinct from 0 for a completed run and 3 for a
    // second copy.
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << " printed: " << r.output;
  }
  GameRun help = RunGame("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--virtual-clock", "--fps", "--seconds", "--data-dir",
                             "--settings", "--lang", "--screen", "--safe-area", "--clock-start", "--script",
                             "--dump-state", "--screenshot", "--frame-stats", "--msaa"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST_F(HeadlessRun, AFirstStartInTheEeaAsksForConsentBeforeAnyAd) {
  const fs::path dump = dir / "eea.json";
  GameRun r = RunGame("--headless --region eea --seconds 2 --data-dir " + (dir / "eea").string() +
                      " --dump-state " + dump.string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto j = ReadJson(dump);
  const auto& buttons = j["buttons"];
  // The form is up and unanswered: its accept button is among the buttons on screen, while
  // formShown is still false. In that state consent must read false and no ad may be showing.
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "OnClickConsentAcceptAll"), buttons.end()) << buttons;
  EXPECT_EQ(j["game"]["consent"]["isGDPR"], true);
  EXPECT_EQ(j["game"]["consent"]["formLoaded"], true);
  EXPECT_EQ(j["game"]["consent"]["formShown"], false);
  EXPECT_EQ(j["game"]["ads"]["isConsent"], false);
  EXPECT_EQ(j["game"]["ads"]["showing"], nullptr);
}

TEST_F(HeadlessRun, FrameStatsHaveARowPerFrameAndASummary) {
  const fs::path csv = dir / "frames.csv";
  GameRun r = RunGame("--headless --seconds 1 --data-dir " + (dir / "data").string() + " --frame-stats " +
                      csv.string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(csv);
  std::string line, header, summary;
  std::vector<std::string> rows;
  // Sorts the lines by how they begin. The summary starts with '#' as well, so it has to be
  // recognised before the last branch, which drops other '#' lines and blank ones.
  while (std::getline(in, line)) {
    if (line.rfind("# summary: ", 0) == 0)
      summary = line;
    else if (line.rfind("frame,", 0) == 0)
      header = line;
    else if (!line.empty() && line[0] != '#')
      rows.push_back(line);
  }
  EXPECT_EQ(
      header,
      "frame,game_time_s,since_start_ms,wall_ms,cpu_ms,logic_ms,render_ms,present_ms,balls_in_flight,scene");
  // One second at the default 30 frames per second gives 30 rows. Game time is the time after the
  // step, so the first row reads 1/30 s, 0.0333, and the last exactly 1.0000.
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows.front().substr(0, 9), "1,0.0333,");
  EXPECT_EQ(rows.back().substr(0, 10), "30,1.0000,");
  // The title comes 0.3 s in: the last frames show it, and the summary names its first frame.
  EXPECT_NE(rows.back().find(",Title"), std::string::npos) << rows.back();
  for (const char* part : {"frames 30,", "p50 ", "p95 ", "p99 ", "max ", "over the 33.3 ms budget",
                           "first frame ", "first Title frame ", "peak memory "})
    EXPECT_NE(summary.find(part), std::string::npos) << part << " in " << summary;
  // The loop above would accept this text followed by any value, so -1 is ruled out separately.
  EXPECT_EQ(summary.find("first Title frame -1"), std::string::npos) << summary;
  // The same line goes to the error stream, for a person running the game by hand.
  EXPECT_NE(r.output.find(summary.substr(std::string("# summary: ").size())), std::string::npos) << r.output;
}
