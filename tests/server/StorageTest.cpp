// The storage on its own: the bucket counts behind every rank, atomicity under racing
// requests, and durability when the server is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <random>
#include <thread>

#include "engine/platform/Crypto.h"
#include "server/AdminCommand.h"
#include "server/SqliteConnection.h"
#include "server/StorageFactory.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

class StorageTest : public BackendStorageTest {};

// Scores at the edges of the bucket ranges, where an off-by-one in the levels would show.
const std::vector<std::int32_t> kEdges = {
    0,     1,       15,      16,       17,       255,       256,       4095,       4096,      65535,
    65536, 1048575, 1048576, 16777215, 16777216, 268435455, 268435456, 2147483646, 2147483647};

// Replays random posts and deletions into both the storage and a plain map, then checks the
// storage's counts against counting the map row by row.
TEST_P(StorageTest, CountHigherMatchesCountingEveryRow) {
  // A fixed seed with plain modulo gives the same steps on every platform, so a failure can be
  // repeated.
  std::mt19937 rng(1234);
  std::map<std::int32_t, std::int32_t> best;  // user → score on board 3
  std::vector<std::int32_t> users;
  for (int i = 0; i < 120; ++i) users.push_back(NewUser());
  auto randomScore = [&] {
    // Half the scores are bucket edges and half lie in 0 to 4999, which also makes ties between
    // players likely.
    if (rng() % 2) return kEdges[rng() % kEdges.size()];
    return static_cast<std::int32_t>(rng() % 5000);
  };
  for (int step = 0; step < 600; ++step) {
    std::int32_t uid = users[rng() % users.size()];
    // Step 0 deletes a player who has no entries yet, so deleting nothing is covered as well.
    if (step % 37 == 0) {
      storage().DeleteEntries(uid);
      best.erase(uid);
      continue;
    }
    std::int32_t score = randomScore();
    // Board 4 gets the same 7 every time; if boards were mixed up, it would spoil the counts of
    // board 3.
    storage().EnterScores(uid, {{3, score}, {4, 7}}, step);
    auto it = best.find(uid);
    // The model keeps a player's best: an equal or lower score changes nothing.
    if (it == best.end() || it->second < score) best[uid] = score;
  }
  std::vector<std::int32_t> probes = kEdges;
  for (const auto& [uid, score] : best) probes.push_back(score);
  for (std::int32_t probe : probes) {
    std::int64_t expected = 0;
    // Strictly higher, so ties do not count, and the probe 2147483647 expects 0.
    for (const auto& [uid, score] : best) expected += score > probe;
    EXPECT_EQ(storage().CountHigher(3, probe), expected) << probe;
  }
  for (const auto& [uid, score] : best) {
    auto key = storage().KeyOf(3, uid);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->score, score);
    // StandingOf has to agree with what KeyOf and CountHigher say separately.
    auto standing = storage().StandingOf(3, uid);
    ASSERT_TRUE(standing);
    EXPECT_EQ(standing->key.score, score);
    EXPECT_EQ(standing->key.reachedAtMs, key->reachedAtMs);
    EXPECT_EQ(standing->higher, storage().CountHigher(3, score)) << uid;
  }
  for (std::int32_t uid : users) {
    // Players whose entries were deleted and not posted again, or who were never drawn, must have
    // no standing.
    if (!best.count(uid)) {
      EXPECT_FALSE(storage().StandingOf(3, uid)) << uid;
    }
  }
}

TEST_P(StorageTest, ImportAgreesWithEntries) {
  std::vector<ImportRow> rows;
  // Halving leaves room for the added 0 to 6 even at the top edge. For i = 5 the score is 255 / 2
  // + 5 = 132.
  for (std::int32_t i = 1; i <= 500; ++i) rows.push_back({0, i, kEdges[i % kEdges.size()] / 2 + i % 7, i});
  storage().Import(rows, 0);
  std::int32_t late = NewUser();  // ids go on after the imported ones
  EXPECT_GT(late, 500);
  storage().EnterScores(late, {{0, 300}}, 1000);
  for (std::int32_t probe : kEdges) {
    // The late player's 300 adds one for each probe below it, on top of the imported rows.
    std::int64_t expected = probe < 300 ? 1 : 0;
    for (const auto& r : rows) expected += r.score > probe;
    EXPECT_EQ(storage().CountHigher(0, probe), expected) << probe;
  }
}

TEST_P(StorageTest, RacingWritesKeepCountsExactAndGiftsTakenOnce) {
  std::vector<std::int32_t> users;
  for (int i = 0; i < 4; ++i) users.push_back(NewUser());
  storage().AddGift(users[0], "ONCE", 5, 0);
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // `t` is copied because the loop goes on changing it; the rest is shared by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        storage().EnterScores(users[(t + i) % users.size()], {{1, t * 100 + i}}, i);
      }
      // All six threads ask for the same gift, and exactly one may get it.
      if (storage().TakeGift(users[0], 1)) ++taken;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(taken.load(), 1);
  std::vector<std::int32_t> finals;
  for (auto uid : users) finals.push_back(storage().KeyOf(1, uid).value().score);
  // The highest post is 5 * 100 + 39 = 539, so 539 and 540 expect nobody above them, while 250
  // expects all four players.
  for (std::int32_t probe : {0, 100, 250, 539, 540}) {
    std::int64_t expected = 0;
    for (auto s : finals) expected += s > probe;
    EXPECT_EQ(storage().CountHigher(1, probe), expected) << probe;
  }
}

TEST_P(StorageTest, AFailingScorePostAmongRacingOnesFailsAlone) {
  // Posts that race for the writer may be committed together; one that fails (an unknown
  // player) must take none of the others down, nor leave a count behind.
  std::vector<std::int32_t> users;
  for (int i = 0; i < 8; ++i) users.push_back(NewUser());
  // An id far past the last one created, so no player has it.
  const std::int32_t stranger = users.back() + 1000;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        try {
          // Thread 0 posts for the stranger at i = 0, 3, ... 27, which makes the 10 failures
          // expected below.
          storage().EnterScores(i % 3 == 0 && t == 0 ? stranger : users[t], {{2, 10 * i + t}, {3, i}}, i);
        } catch (const StorageError&) {
          ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 10);
  EXPECT_FALSE(storage().KeyOf(2, stranger).has_value());
  for (int t = 0; t < 8; ++t) {
    const int best = t == 0 ? 10 * 29 : 10 * 29 + t;  // user 0's best is i = 29 (29 % 3 != 0)
    EXPECT_EQ(storage().KeyOf(2, users[t]).value().score, best) << t;
  }
  // -1 lies below every score, so this counts everyone on the board; a count left behind by a
  // failed post would show as more than 8.
  EXPECT_EQ(storage().CountHigher(2, -1), 8);
  EXPECT_EQ(storage().CountHigher(3, -1), 8);
  // User 0 stands at exactly 290 and is not higher than himself; the other seven have 291 to 297.
  EXPECT_EQ(storage().CountHigher(2, 290), 7);
}

TEST_P(StorageTest, AnImportRacingScorePostsKeepsTheCountsExact) {
  // An import counts its boards again from the stored scores; posts committed beside it must
  // be counted once, neither lost nor added on top of the recount.
  std::vector<std::int32_t> users;
  for (int i = 0; i < 6; ++i) users.push_back(NewUser());
  std::vector<ImportRow> rows;
  // The imported ids start after the created users, so no row shares a player with the racing
  // posts.
  for (std::int32_t i = 0; i < 200; ++i) rows.push_back({5, users.back() + 1 + i, 1000 + i, i});
  std::atomic<bool> imported{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      // Posts at least 25 times and then for as long as the import runs; the cap of 5000 ends the
      // loop if the import takes very long.
      for (int i = 0; i < 25 || (!imported && i < 5000); ++i) {
        try {
          storage().EnterScores(users[t], {{5, 3 * i + t}}, i);
        } catch (const StorageError&) {
          // An exception leaving a thread would end the whole test program, so failures are
          // counted and checked after the join.
          ++failures;
        }
      }
    });
  }
  // The macro also catches a throw, so the flag is still set and the threads joined; destroying a
  // joinable thread would terminate the program.
  EXPECT_NO_THROW(storage().Import(rows, 0));
  imported = true;
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (std::int32_t probe : {-1, 0, 500, 900, 1100, 1199}) {
    std::int64_t expected = 0;
    for (auto uid : users) expected += storage().KeyOf(5, uid).value().score > probe;
    for (const auto& r : rows) expected += r.score > probe;
    EXPECT_EQ(storage().CountHigher(5, probe), expected) << probe;
  }
}

BRONDEL_ON_EVERY_BACKEND(StorageTest);

// A server killed outright while it stores score posts loses none it answered, and its file
// opens again with every count matching the scores.
TEST(StorageOpen, AFileThatIsNotTheServersOrIsDamagedIsRefusedByName) {
  auto folder = std::filesystem::temp_directory_path() / ("brondel-open-" + engine::RandomHex(6));
  std::filesystem::create_directories(folder);
  auto refusal = [](const std::string& file) -> std::string {
    try {
      OpenStorage(file);
    } catch (const StorageError& e) {
      return e.what();
    }
    return "";
  };
  auto check = [](const std::string& file) {
    std::ostringstream out, err;
    const int code = RunAdminCommand({"check", "--db", file}, "", out, err);
    return std::make_pair(code, out.str() + err.str());
  };
  // Another program's file: a users table of its own, and one with tables of its own only.
  const std::string other = (folder / "other.db").string();
  SqliteConnection(other).ExecScript("CREATE TABLE users(id INTEGER PRIMARY KEY, email TEXT)");
  const std::string alien = (folder / "alien.db").string();
  SqliteConnection(alien).ExecScript("CREATE TABLE invoices(id INTEGER PRIMARY KEY)");
  // One of ours with a page overwritten.
  const std::string damaged = (folder / "damaged.db").string();
  const std::string sound = (folder / "sound.db").string();
  for (const std::string& file : {damaged, sound}) {
    auto storage = OpenStorage(file);
    for (int i = 0; i < 300; ++i) storage->EnterScores(storage->CreateUser({"os", "device", false, ""}, i), {{0, i}}, i);
  }
  {
    std::fstream bytes(damaged, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(4096 * 3 + 16);
    const std::string junk(2000, '\xa5');
    bytes.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  auto bytesOf = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string otherBytes = bytesOf(other), alienBytes = bytesOf(alien);
  // A name that is no file: the check says so and makes none (an empty one would pass).
  const std::string missing = (folder / "mistyped.db").string();
  for (const std::string& file : {other, alien, damaged, missing}) {
    if (file != missing) {
      const std::string why = refusal(file);
      EXPECT_NE(why.find(file), std::string::npos) << file << ": " << why;
    }
    const auto [code, said] = check(file);
    EXPECT_EQ(code, 1) << file;
    EXPECT_NE(said.find(file), std::string::npos) << said;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Another program's file is left exactly as it was: not switched to WAL, no log beside it.
  EXPECT_EQ(bytesOf(other), otherBytes);
  EXPECT_EQ(bytesOf(alien), alienBytes);
  for (const std::string& file : {other, alien}) EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << file;
  EXPECT_NE(refusal(other).find("no column"), std::string::npos) << refusal(other);
  EXPECT_EQ(refusal(sound), "");
  EXPECT_EQ(check(sound), std::make_pair(0, std::string("ok\n")));
  std::filesystem::remove_all(folder);
}

TEST(StorageCrash, KilledWhileWritingKeepsEveryAnsweredPostAndExactCounts) {
  auto folder = std::filesystem::temp_directory_path() / ("brondel-crash-" + engine::RandomHex(6));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "server.db").string();
  constexpr int kPlayers = 40;
  std::map<std::int32_t, std::int32_t> answered;  // player → best score a post of it was answered
  for (int round = 0; round < 3; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child stores posts from a few threads at once (so they go in batches) and tells
      // the parent of each one answered; scores only grow, so each is a new best.
      close(pipeEnds[0]);
      auto storage = OpenStorage(file);
      while (storage->CreateUser({"os", "device", false, ""}, 0) < kPlayers) {
      }
      std::vector<std::thread> writers;
      for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
          for (std::int32_t i = 0;; ++i) {
            const std::int32_t uid = 1 + (t * 10 + i) % kPlayers;
            const std::int32_t score = 1'000'000 * round + 4 * i + t;
            storage->EnterScores(uid, {{0, score}, {11, score / 3}, {1, score / 2}}, i);
            const std::int32_t note[2] = {uid, score};
            if (write(pipeEnds[1], note, sizeof note) != sizeof note) _exit(1);
          }
        });
      }
      for (auto& w : writers) w.join();
      _exit(0);
    }
    close(pipeEnds[1]);
    auto readNote = [&] {
      std::int32_t note[2];
      if (read(pipeEnds[0], note, sizeof note) != sizeof note) return false;
      answered[note[0]] = std::max(answered[note[0]], note[1]);
      return true;
    };
    int notes = 0;
    while (notes < 400 + 300 * round && readNote()) ++notes;
    EXPECT_EQ(notes, 400 + 300 * round) << "round " << round << ": the writing server stopped by itself";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    while (readNote()) {
    }
    close(pipeEnds[0]);

    ASSERT_EQ(answered.size(), static_cast<std::size_t>(kPlayers));
    std::error_code noLog;
    EXPECT_GT(std::filesystem::file_size(file + "-wal", noLog), 0u) << "round " << round;
    auto storage = OpenStorage(file);
    // The log the killed server left is folded in and emptied at the start.
    EXPECT_EQ(std::filesystem::file_size(file + "-wal"), 0u) << "round " << round;
    std::map<std::int32_t, std::int32_t> stored;
    for (const auto& [uid, score] : answered) {
      auto key = storage->KeyOf(0, uid);
      ASSERT_TRUE(key) << "round " << round << ": player " << uid << " lost its answered post";
      EXPECT_GE(key->score, score) << "round " << round << ": player " << uid;
      stored[uid] = key->score;
    }
    for (const auto& [uid, score] : stored) {
      std::int64_t higher = 0;
      for (const auto& [other, otherScore] : stored) higher += otherScore > score;
      EXPECT_EQ(storage->StandingOf(0, uid)->higher, higher) << "round " << round << ": player " << uid;
    }
  }
  EXPECT_EQ(SqliteConnection(file).Exec("PRAGMA integrity_check", {}).rows.at(0).at(0),
            SqlValue(std::string("ok")));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace server::test
