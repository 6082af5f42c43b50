// The replay path and queue: an upload is checked like the scripts and queued in the database,
// each record goes to one worker of all the servers on it, verdicts fill the verified twins of
// the boards (a course once its run's three stages are verified, the total from the courses),
// and --boards verified ranks only those.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "engine/platform/Crypto.h"
#include "engine/platform/Deflate.h"
#include "server/Board.h"
#include "server/ReplayVerifiers.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// What the server takes as a record before its verifier reads it: a whole zlib stream of
// something with a record's mark. `filler` random bytes make it as large as wanted.
std::string Upload(std::size_t filler = 64) {
  std::string raw = "BRRP\x01";
  std::string random(filler, '\0');
  engine::RandomBytes(reinterpret_cast<std::uint8_t*>(random.data()), random.size());
  return engine::Base64UrlEncode(engine::Deflate(raw + random));
}

ReplayResult Verdict(const std::string& kind, int course, int stage, std::int32_t score, const std::string& run,
                     bool verified = true, bool boardable = true) {
  ReplayResult r;
  r.verified = verified;
  r.kind = kind;
  r.course = course;
  r.stage = stage;
  r.claimed = score;
  r.score = score;
  r.runId = run;
  r.boardable = boardable;
  if (!verified) r.reason = "the replay reached less";
  return r;
}

class ReplayQueueTest : public BackendStorageTest {
 protected:
  // Queues a record for `user`, takes it as a worker would and stores the verdict.
  void Verify(std::int32_t user, const ReplayResult& result) {
    ASSERT_TRUE(storage().EnqueueReplay(user, Upload(), 1000, 1000).has_value());
    const auto job = storage().TakeReplay(2000, 0);
    ASSERT_TRUE(job.has_value());
    storage().FinishReplay(job->id, result, 3000);
  }
  std::optional<std::int32_t> Twin(int board, std::int32_t user) {
    const auto key = storage().KeyOf(VerifiedBoard(board), user);
    return key ? std::optional(key->score) : std::nullopt;
  }
};

TEST_P(ReplayQueueTest, AnUploadIsCheckedAsTheScriptsAreAndWaitsInABoundedQueue) {
  ApiLimits limits = RunningServer::Generous();
  limits.maxWaitingReplays = 3;
  RunningServer server(storage(), limits);
  GameClient game = server.Client();
  const std::int32_t uid = game.NewUser();

  const Reply first = game.UploadReplay(uid, Upload());
  EXPECT_EQ(first.errcd, 0) << first.body;
  EXPECT_GT(first.val, 0);
  // A record of some 30 kB, far above the scripts' 8 KiB bodies, is taken; 64 KiB is the cap.
  EXPECT_EQ(game.UploadReplay(uid, Upload(22 * 1024)).errcd, 0);
  EXPECT_EQ(game.UploadReplay(uid, Upload(60 * 1024)).status, 413);

  struct Case {
    std::string name, replay;
    int errcd;
  };
  const std::vector<Case> refused = {
      {"not base64", "not+base64!", 3},
      {"not a zlib stream", engine::Base64UrlEncode("BRRP plain"), 3},
      {"no record's mark", engine::Base64UrlEncode(engine::Deflate("PNG?")), 3},
      {"empty", "", 3},
      {"a bomb", engine::Base64UrlEncode(engine::Deflate("BRRP" + std::string(4 << 20, '\0'))), 3},
  };
  for (const Case& c : refused) EXPECT_EQ(game.UploadReplay(uid, c.replay).errcd, c.errcd) << c.name;
  // Another player's secret does not send for this one; a rand is taken once.
  GameClient stranger = server.Client();
  EXPECT_EQ(stranger.UploadReplay(uid, Upload()).errcd, kPlayerHeldElsewhere);
  const Fields fields = {{"diu", std::to_string(uid)}, {"replay", Upload()}};
  Fields signed_ = fields;
  signed_.emplace_back("rand", engine::RandomUuid());
  signed_.emplace_back("ck", game.CheckValueOf(signed_));
  const std::string path = ApiService::ReplayPath(server.settings().apiPath);
  EXPECT_EQ(game.PostBodyAt(path, GameClient::Encode(signed_), game.AuthorizationOf(fields)).errcd, 0);
  EXPECT_EQ(game.PostBodyAt(path, GameClient::Encode(signed_), game.AuthorizationOf(fields)).errcd, kReplayedRand);
  signed_.back().second = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(game.PostBodyAt(path, GameClient::Encode(signed_), game.AuthorizationOf(fields)).errcd, kBadCheckValue);
  // Three wait now: the queue is full until a worker takes one and answers.
  EXPECT_EQ(storage().WaitingReplays(), 3);
  EXPECT_EQ(game.UploadReplay(uid, Upload()).errcd, kReplayQueueFull);
  const auto job = storage().TakeReplay(server.clock().NowMs(), 0);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->userId, uid);
  storage().FinishReplay(job->id, Verdict("course", 1, 1, 100, "a"), server.clock().NowMs());
  EXPECT_EQ(game.UploadReplay(uid, Upload()).errcd, 0);
}

TEST_P(ReplayQueueTest, EveryRecordGoesToOneWorkerAndAStalledOneWaitsAgain) {
  const std::int32_t uid = NewUser();
  constexpr int kRecords = 40;
  for (int i = 0; i < kRecords; ++i) ASSERT_TRUE(storage().EnqueueReplay(uid, Upload(), 1000 + i, 1000));
  EXPECT_EQ(storage().OldestWaitingReplayMs(), 1000);
  std::mutex mutex;
  std::multiset<std::int64_t> taken;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      while (auto job = storage().TakeReplay(5000, 0)) {
        std::lock_guard lock(mutex);
        taken.insert(job->id);
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(kRecords));
  for (std::int64_t id : taken) EXPECT_EQ(taken.count(id), 1u) << "record " << id << " taken twice";
  // Nobody answered: taken before the stale mark, they wait again and go out a second time.
  EXPECT_FALSE(storage().TakeReplay(6000, 4000).has_value());
  const auto again = storage().TakeReplay(7000, 6000);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->attempts, 2);
  storage().ReleaseReplay(again->id);
  EXPECT_EQ(storage().TakeReplay(7000, 0)->id, again->id);
}

TEST_P(ReplayQueueTest, VerdictsFillTheVerifiedTwinsOfTheBoards) {
  const std::int32_t uid = NewUser(), other = NewUser();
  Verify(uid, Verdict("course", 2, 1, 1500, "run-a"));
  Verify(uid, Verdict("course", 2, 2, 2500, "run-a"));
  EXPECT_EQ(Twin(StageBoard(2, 1), uid), 1500);
  EXPECT_FALSE(Twin(CourseBoard(2), uid)) << "two stages of three make no course";
  // A paid retry of stage 2 in the same run replaces its score; stage 3 completes the run.
  Verify(uid, Verdict("course", 2, 2, 2000, "run-a"));
  Verify(uid, Verdict("course", 2, 3, 4000, "run-a"));
  EXPECT_EQ(Twin(StageBoard(2, 2), uid), 2500) << "a stage's twin keeps its best";
  EXPECT_EQ(Twin(CourseBoard(2), uid), 1500 + 2000 + 4000);
  EXPECT_EQ(Twin(kTotalBoard, uid), 7500);
  // Another course's complete run adds to the total.
  for (int stage = 1; stage <= 3; ++stage) Verify(uid, Verdict("course", 1, stage, 1000, "run-b"));
  EXPECT_EQ(Twin(kTotalBoard, uid), 10500);
  Verify(uid, Verdict("hoops", 0, 1, 12345, "run-c"));
  EXPECT_EQ(Twin(kHoop9Board, uid), 12345);
  // Rejected, training or custom records and other players' boards stay as they were.
  Verify(uid, Verdict("hoops", 0, 1, 99999, "run-d", false));
  Verify(uid, Verdict("course", 3, 1, 5000, "run-e", true, false));
  Verify(other, Verdict("course", 4, 1, 700, "run-f"));
  EXPECT_EQ(Twin(kHoop9Board, uid), 12345);
  EXPECT_FALSE(Twin(StageBoard(3, 1), uid));
  EXPECT_FALSE(Twin(StageBoard(4, 1), uid));
  EXPECT_EQ(Twin(StageBoard(4, 1), other), 700);

  const auto rows = storage().ReplaysOf(uid);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[7].state, ReplayState::Verified);
  EXPECT_EQ(rows[8].state, ReplayState::Rejected);
  EXPECT_EQ(rows[8].result.reason, "the replay reached less");
  EXPECT_EQ(storage().WaitingReplays(), 0);
}

TEST_P(ReplayQueueTest, VerifiedBoardsRankOnlyWhatReplaysReproduced) {
  ApiLimits limits = RunningServer::Generous();
  limits.verifiedBoards = true;
  RunningServer server(storage(), limits);
  GameClient game = server.Client();
  const std::int32_t honest = game.NewUser(), forger = game.NewUser(), slow = game.NewUser();
  ASSERT_EQ(game.Call("entryrankhoop9.php", {{"diu", std::to_string(honest)}, {"score", "3000"}}).errcd, 0);
  ASSERT_EQ(game.Call("entryrankhoop9.php", {{"diu", std::to_string(forger)}, {"score", "900000"}}).errcd, 0);
  ASSERT_EQ(game.Call("entryrankhoop9.php", {{"diu", std::to_string(slow)}, {"score", "2000"}}).errcd, 0);
  Verify(honest, Verdict("hoops", 0, 1, 3000, "h"));
  Verify(forger, Verdict("hoops", 0, 1, 900000, "f", false));
  Verify(slow, Verdict("hoops", 0, 1, 2000, "s"));
  const Reply page = game.Call("getranklisthoop9.php", {{"diu", "0"}, {"limit", "100"}});
  ASSERT_EQ(page.errcd, 0) << page.body;
  EXPECT_EQ(page.ids, (std::vector<std::int64_t>{honest, slow}));
  EXPECT_EQ(page.scores, (std::vector<std::int64_t>{3000, 2000}));
  EXPECT_EQ(game.Call("getrankhoop9.php", {{"diu", std::to_string(slow)}}).userrank, 2);
  EXPECT_EQ(game.Call("getrankhoop9.php", {{"diu", std::to_string(forger)}}).userrank, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReplayQueueTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

TEST(ReplayVerdict, OnlyTheSendersOwnVerifiedScoredPlayCounts) {
  const std::string verified =
      R"({"verdict":"verified","kind":"course","user":"42","run":"00ff","course":2,"stage":3,"training":false,)"
      R"("custom":false,"claimed":5000,"score":5000})";
  const ReplayResult ok = JudgeVerdict(verified, 42);
  EXPECT_TRUE(ok.verified);
  EXPECT_TRUE(ok.boardable);
  EXPECT_EQ(ok.course, 2);
  EXPECT_EQ(ok.stage, 3);
  EXPECT_EQ(ok.score, 5000);
  EXPECT_EQ(ok.runId, "00ff");

  struct Case {
    std::string name, output;
    std::int32_t sender;
    bool verified, boardable;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"another player's record", verified, 7, false, true, "of player 42, sent by player 7"},
      {"a training stage", R"({"verdict":"verified","kind":"course","user":"42","training":true,"course":0})", 42,
       true, false, ""},
      {"a custom course", R"({"verdict":"verified","kind":"course","user":"42","custom":true,"course":0})", 42, true,
       false, ""},
      {"a HOOP-9 game", R"({"verdict":"verified","kind":"hoops","user":"42"})", 42, true, true, ""},
      {"rejected", R"({"verdict":"rejected","reason":"the record ends early","kind":"hoops","user":"42"})", 42,
       false, true, "the record ends early"},
      {"not JSON", "Segmentation fault", 42, false, false, "not JSON"},
      {"a verdict of no kind", R"({"verdict":"verified","user":"42"})", 42, true, false, ""},
  };
  for (const Case& c : cases) {
    const ReplayResult r = JudgeVerdict(c.output, c.sender);
    EXPECT_EQ(r.verified, c.verified) << c.name;
    EXPECT_EQ(r.boardable, c.boardable) << c.name;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
  }
}

}  // namespace
}  // namespace server::test
