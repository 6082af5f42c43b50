// The whole way of a score the boards can trust, in the production layout's shape: two servers
// on one PostgreSQL, each with a verifier process, both showing verified boards. One player
// plays a course and another a HOOP-9 game with the real game binary, which posts the scores and
// sends the replays; a third posts a forged HOOP-9 score with a record edited to claim it. The
// verified boards show the two honest players only; the forged score stays on the plain board,
// rejected.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "My/Script/DataClass/ReplayRecord.h"
#include "engine/platform/Deflate.h"
#include "server/Board.h"
#include "tests/common/GameRun.h"
#include "tests/common/TempDir.h"
#include "tests/server/ServerHarness.h"

namespace fs = std::filesystem;

namespace server::test {
namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped settings, leading to `port`.
fs::path SettingsFor(int port, const fs::path& dir) {
  const char* assets = std::getenv("BRONDEL_ASSET_DIR");
  std::ifstream in(std::string(assets ? assets : "assets") + "/settings.json");
  nlohmann::json settings = nlohmann::json::parse(in);
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  settings["DefaultAppSVURL"] = origin + "/ap/brondel/api/";
  settings["URLBase"] = origin + "/ap/adorder/";
  const fs::path file = dir / "settings.json";
  std::ofstream(file) << settings.dump(2);
  return file;
}

TEST(VerifiedBoard, ShowsTheHonestCourseAndHoop9ScoresAndNotTheForgedOne) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Postgres, why);
  if (!db) GTEST_SKIP() << "PostgreSQL unavailable: " << why;
  const std::vector<std::string> args = {"--db", db->target(), "--verifiers", "1", "--boards", "verified"};
  ServerProcess first(args), second(args);
  ASSERT_GT(first.port(), 0) << first.ErrorOutput();
  ASSERT_GT(second.port(), 0) << second.ErrorOutput();
  ::test::TempDir dir("brondel-verified");
  const fs::path settings = SettingsFor(first.port(), dir.path());

  auto play = [&](const std::string& name, const std::string& start, int seconds) {
    const fs::path at = fs::path(dir.path()) / name;
    fs::create_directories(at / "records");
    const GameRun run = RunGameBinary("--headless --start " + start + " --bot --seconds " + std::to_string(seconds) +
                                          " --data-dir " + (at / "data").string() + " --replay-dir " +
                                          (at / "records").string() + " --dump-state " +
                                          (at / "dump.json").string() + " --settings " + settings.string(),
                                      at / "output.txt");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return nlohmann::json::parse(ReadFile(at / "dump.json"), nullptr, false);
  };
  const nlohmann::json course = play("course", "course:1", 200);
  const nlohmann::json hoops = play("hoops", "hoops", 120);
  const int courseTotal = course["game"]["run"].value("totalScore", -1);
  const int hoopsScore = hoops["game"]["hoops"].value("score", -1);
  ASSERT_GT(courseTotal, 0);
  ASSERT_GT(hoopsScore, 0);

  // The forger: a real player of its own, a score far above, and the honest game's record made
  // to claim it for the forger.
  GameClient client(second.port(), LoadClientSettings());
  const std::int32_t forger = client.NewUser();
  ASSERT_EQ(client.Call("entryrankhoop9.php", {{"diu", std::to_string(forger)}, {"score", "900000"}}).errcd, 0);
  std::optional<ReplayRecord> record =
      DecodeReplay(ReadFile(fs::path(dir.path()) / "hoops" / "records" / "replay-1.brrp"));
  ASSERT_TRUE(record.has_value());
  record->userId = std::to_string(forger);
  record->outcome.score = 900000;
  ASSERT_EQ(client.UploadReplay(forger, engine::Base64UrlEncode(engine::Deflate(EncodeReplay(*record)))).errcd, 0);

  // Four records of the games and the forged one; the two servers' verifiers share them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((db->storage().WaitingReplays() > 0 || db->storage().ReplaysOf(forger).empty()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(db->storage().WaitingReplays(), 0) << "the verifiers did not get through the queue";

  const Reply total = client.Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  ASSERT_EQ(total.errcd, 0) << total.body;
  ASSERT_EQ(total.scores.size(), 1u) << total.body;
  EXPECT_EQ(total.scores[0], courseTotal);
  const Reply hoop9 = client.Call("getranklisthoop9.php", {{"diu", "0"}, {"limit", "100"}});
  ASSERT_EQ(hoop9.scores.size(), 1u) << hoop9.body;
  EXPECT_EQ(hoop9.scores[0], hoopsScore);
  EXPECT_NE(hoop9.ids[0], forger);
  EXPECT_EQ(client.Call("getrankhoop9.php", {{"diu", std::to_string(forger)}}).userrank, 0);
  // The plain board took the forged post as the scripts always did; its replay was rejected.
  EXPECT_EQ(db->storage().KeyOf(kHoop9Board, forger)->score, 900000);
  const auto forged = db->storage().ReplaysOf(forger);
  ASSERT_EQ(forged.size(), 1u);
  EXPECT_EQ(forged[0].state, ReplayState::Rejected);
  EXPECT_NE(forged[0].result.reason.find("claims"), std::string::npos) << forged[0].result.reason;
  // Every stage of the course and the course itself are verified on their boards too.
  const std::int32_t player = static_cast<std::int32_t>(total.ids[0]);
  for (int stage = 1; stage <= 3; ++stage)
    EXPECT_EQ(db->storage().KeyOf(VerifiedBoard(StageBoard(1, stage)), player)->score,
              course["game"]["run"].value("score" + std::to_string(stage), -1));
  EXPECT_EQ(db->storage().KeyOf(VerifiedBoard(CourseBoard(1)), player)->score, courseTotal);
  EXPECT_EQ(first.Stop(), 0);
  EXPECT_EQ(second.Stop(), 0);
}

}  // namespace
}  // namespace server::test
