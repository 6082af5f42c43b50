// Who may act for a player: only a request carrying that player's secret. A valid check value
// is not enough, since its keys ship inside every copy of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "engine/platform/Crypto.h"
#include "server/AdminCommand.h"
#include "server/Answer.h"
#include "server/PlayerSecret.h"
#include "server/SqliteConnection.h"
#include "server/StorageFactory.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// Gives each test two players with secrets of their own. The victim's state is built in SetUp, and
// ExpectVictimUntouched compares against exactly those values, so the two have to change together.
class IdentityTest : public BackendTest {
 protected:
  // The victim has a name, a score on every board it can reach and a gift waiting.
  void SetUp() override {
    BackendTest::SetUp();
    // A skip in the base SetUp returns from that function only; without this check the lines below
    // would run on for a skipped test.
    if (IsSkipped()) return;
    victim_ = client().NewUser();
    attacker_ = client().NewUser();
    // The three calls from here on are the victim's first three of the six its bucket holds. The
    // gift goes straight into storage and costs none.
    ASSERT_EQ(client().Call("updatelbname.php", {{"diu", Victim()}, {"lbname", "Victim"}}).errcd, 0);
    // The stages 100, 200 and 300 add up to the 600 sent as course and as total, the score
    // ExpectVictimUntouched looks for.
    ASSERT_EQ(client().EnterCourse(victim_, 1, 100, 200, 300, 600, 600).errcd, 0);
    ASSERT_EQ(client().Call("entryrankhoop9.php", {{"diu", Victim()}, {"score", "900"}}).errcd, 0);
    storage().AddGift(victim_, "GIFT-1", 5, 0);
  }
  // Narrows just the per-user bucket of the generous limits, to a size a test can count out
  // request by request. A test that sends more for one player has to stay within six or call
  // Fresh().
  ApiLimits Limits() const override {
    ApiLimits limits = RunningServer::Generous();
    limits.perUser = {0.001, 6};  // six requests, then nothing for a long while
    return limits;
  }
  std::string Victim() const { return std::to_string(victim_); }
  // Spends one request of the victim's bucket, for the page; the gift is read from storage and
  // costs nothing. A failed ASSERT ends this helper only, and the calling test goes on.
  void ExpectVictimUntouched() {
    Reply page = client().Call("getranklist.php",
                               {{"diu", Victim()}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
    ASSERT_EQ(page.errcd, 0) << page.body;
    // The victim is the only player with a score, so one row is expected. A forged delrank.php
    // that got through would leave none, and a forged entryrank.php would show 900000 instead of
    // 600.
    ASSERT_EQ(page.scores.size(), 1u) << page.body;
    EXPECT_EQ(page.scores[0], 600);
    EXPECT_EQ(page.names[0], "Victim");
    auto gift = storage().WaitingGift(victim_);
    ASSERT_TRUE(gift.has_value());
    EXPECT_EQ(gift->code, "GIFT-1");
  }
  std::int32_t victim_ = 0, attacker_ = 0;
};

TEST_P(IdentityTest, ForgedRequestsWithValidCheckValuesAreRefusedAndDoNotDrainTheVictimsRate) {
  const std::string v = Victim();
  // Each of these requests names the victim in `diu`, so nothing but the Authorization header can
  // tell that it comes from someone else. Eleven scripts times the six headers below make 66
  // requests.
  const std::vector<std::pair<std::string, Fields>> acts = {
      {"loginlog.php", {{"diu", v}, {"play_cnt", "1"}, {"tickets", "1"}}},
      {"entryrank.php",
       {{"diu", v},
        {"scores1", "0"},
        {"scores2", "0"},
        {"scores3", "0"},
        {"scorec", "0"},
        {"scoret", "900000"},
        {"course", "1"}}},
      {"getrank.php", {{"diu", v}, {"course", "0"}, {"stage", "0"}}},
      {"getranklist.php", {{"diu", v}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}}},
      {"updatelbname.php", {{"diu", v}, {"lbname", "Pwned"}}},
      {"delrank.php", {{"diu", v}}},
      {"entryrankhoop9.php", {{"diu", v}, {"score", "99999"}}},
      {"getrankhoop9.php", {{"diu", v}}},
      {"getranklisthoop9.php", {{"diu", v}, {"limit", "100"}}},
      {"getgiftcode.php", {{"diu", v}}},
      {"updategiftfin.php", {{"diu", v}}},
  };
  // A real secret that works for its own player: the server has to compare it with the hash of the
  // player named in `diu`, not merely find that it belongs to somebody.
  const std::string attackerSecret = client().SecretOf(attacker_);
  const std::vector<std::string> forgeries = {
      "",                                                  // no header
      "Bearer " + attackerSecret,                          // someone else's secret
      "Bearer " + std::string(64, '0'),                    // a guess
      "Bearer " + SecretHash(client().SecretOf(victim_)),  // the stored hash, were it leaked
      "Basic " + client().SecretOf(victim_),               // the right secret in the wrong scheme
      "Bearer",
  };
  for (const auto& [script, fields] : acts) {
    for (const auto& forged : forgeries) {
      Reply r = client().CallAuthorized(script, fields, forged);
      // This refusal travels as HTTP 200 with the reason in errcd, unlike the adoption limit
      // further down, which answers 429.
      EXPECT_EQ(r.status, 200) << script << " " << forged;
      EXPECT_EQ(r.errcd, kPlayerHeldElsewhere) << script << " [" << forged << "]: " << r.body;
      EXPECT_FALSE(r.hasLists) << script;
    }
  }
  ExpectVictimUntouched();  // the victim's fourth request of six
  // None of the 66 forgeries counted against the victim's own bucket.
  EXPECT_EQ(client().Call("getrankhoop9.php", {{"diu", v}}).errcd, 0);
  EXPECT_EQ(client().Call("getrankhoop9.php", {{"diu", v}}).errcd, 0);
  // The seventh request: three in SetUp, one in ExpectVictimUntouched and the two above have
  // emptied the bucket. Had even one forgery been counted, an earlier call would have failed.
  EXPECT_EQ(client().Call("getrankhoop9.php", {{"diu", v}}).errcd, kTooManyRequests);
}

TEST_P(IdentityTest, TheServerKeepsOnlyTheHashAndTheSecretIsTheOwnersAlone) {
  const std::string secret = client().SecretOf(victim_);
  ASSERT_TRUE(IsPlayerSecret(secret)) << secret;
  EXPECT_NE(secret, client().SecretOf(attacker_));
  // Storage can only confirm a secret by hashing it again; the next check makes sure that the
  // stored value is not the secret itself.
  EXPECT_EQ(storage().SecretHashOf(victim_), SecretHash(secret));
  EXPECT_NE(storage().SecretHashOf(victim_), secret);
  // The scheme is case-blind and hex digits may come in either case.
  std::string upper = secret;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(client().CallAuthorized("getrankhoop9.php", {{"diu", Victim()}}, "bearer " + upper).errcd, 0);
}

TEST_P(IdentityTest, PlayersFromBeforeSecretsKeepPlayingUntilTheirGameAdoptsOne) {
  // Made the way the previous server made players: no secret at all.
  const std::int32_t old = storage().CreateUser({"Android OS 9", "Pixel", true, ""}, 0);
  const std::string id = std::to_string(old);
  // Renaming serves as the probe for who may act: it returns 0 when the given header is accepted
  // for the old player, and an empty header stands for a game that knows no secrets.
  auto name = [&](const std::string& authorization, const std::string& to) {
    return client().CallAuthorized("updatelbname.php", {{"diu", id}, {"lbname", to}}, authorization).errcd;
  };
  EXPECT_EQ(name("", "Old"), 0);
  // A start of the new game: its login log brings the secret the game just made and stored.
  const std::string mine = "Bearer " + engine::RandomHex(32);
  const Fields login = {{"diu", id}, {"play_cnt", "40"}, {"tickets", "3"}};
  // The login log is the step that binds the secret. From here on the request without a header,
  // accepted just above, is refused.
  ASSERT_EQ(client().CallAuthorized("loginlog.php", login, mine).errcd, 0);
  EXPECT_EQ(name("", "Thief"), kPlayerHeldElsewhere);
  EXPECT_EQ(name(mine, "Old2"), 0);
  // A second game claiming the same player later cannot take it over.
  const std::string other = "Bearer " + engine::RandomHex(32);
  EXPECT_EQ(client().CallAuthorized("loginlog.php", login, other).errcd, kPlayerHeldElsewhere);
  // The first secret still works, so the refused claim replaced nothing. Four requests of this
  // player were accepted in all, which fits into its bucket of six.
  EXPECT_EQ(name(mine, "Old3"), 0);
}

TEST_P(IdentityTest, APlayerTakenOverIsToldSoAndAnOperatorGivesItBack) {
  const std::int32_t old = storage().CreateUser({"Android OS 9", "Pixel", true, ""}, 0);
  const Fields login = {{"diu", std::to_string(old)}, {"play_cnt", "40"}, {"tickets", "3"}};
  const Fields rank = {{"diu", std::to_string(old)}};
  const std::string thief = "Bearer " + engine::RandomHex(32), owner = "Bearer " + engine::RandomHex(32);
  // The first login to bring a secret gets the player, whoever sends it; the server has nothing to
  // tell the owner by.
  ASSERT_EQ(client().CallAuthorized("loginlog.php", login, thief).errcd, 0);  // the id was on a board
  // The owner's game starts next, with the secret it made: told the player is held elsewhere.
  EXPECT_EQ(client().CallAuthorized("loginlog.php", login, owner).errcd, kPlayerHeldElsewhere);
  std::ostringstream out, err;
  // The command works on the database directly while the server keeps running, so the requests
  // below also show that the server notices the change without a restart.
  ASSERT_EQ(RunAdminCommand({"player", "reset-secret", "--user", std::to_string(old), "--db", db_->target()}, "", out,
                            err),
            0)
      << err.str();
  // Given back: nobody acts for the player but the next login, which is the owner's.
  EXPECT_EQ(client().CallAuthorized("getrankhoop9.php", rank, thief).errcd, kPlayerHeldElsewhere);
  // The reset names no new secret, so the order matters: the owner's login has to be the first
  // after it to bind the player again.
  EXPECT_EQ(client().CallAuthorized("loginlog.php", login, owner).errcd, 0);
  EXPECT_EQ(client().CallAuthorized("getrankhoop9.php", rank, owner).errcd, 0);
  EXPECT_EQ(client().CallAuthorized("getrankhoop9.php", rank, thief).errcd, kPlayerHeldElsewhere);
}

TEST_P(IdentityTest, AdoptionsFromOneAddressAreFewAndEndAtTheOperatorsDate) {
  std::vector<std::int32_t> old;
  for (int i = 0; i < 7; ++i) old.push_back(storage().CreateUser({"Android OS 9", "Pixel", true, ""}, 0));
  // Makes a new secret on each call. The second try for old[5] therefore brings another one than
  // the first, and its success shows that the refused try left nothing behind.
  auto adopt = [&](std::int32_t id) {
    return client().CallAuthorized("loginlog.php", {{"diu", std::to_string(id)}, {"play_cnt", "1"}, {"tickets", "0"}},
                                   "Bearer " + engine::RandomHex(32));
  };
  // Five different players send one request each, so the per-user bucket cannot be what stops the
  // sixth; the count that runs out is the one for their common address.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(adopt(old[i]).errcd, 0) << i;
  Reply sixth = adopt(old[5]);
  EXPECT_EQ(sixth.status, 429);
  EXPECT_EQ(sixth.errcd, kTooManyRequests);
  EXPECT_EQ(storage().SecretHashOf(old[5]), "") << "not taken";
  // Moves the test's own clock, so the minute that makes room for another adoption passes without
  // waiting.
  clock().AdvanceMs(60'000);
  EXPECT_EQ(adopt(old[5]).errcd, 0);
  EXPECT_NE(storage().SecretHashOf(old[5]), "");
}

// The operator sees every adoption, with the address it came from.
TEST(AdoptionLog, EveryAdoptionIsLoggedWithItsAddress) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  // The player is written before the server process starts on the same database, and without a
  // secret, so that the login below is an adoption.
  const std::int32_t old = db->storage().CreateUser({"Android OS 9", "Pixel", true, ""}, 0);
  ServerProcess server({"--db", db->target()});
  ASSERT_GT(server.port(), 0) << server.ErrorOutput();
  GameClient client(server.port(), LoadClientSettings());
  EXPECT_EQ(client
                .CallAuthorized("loginlog.php", {{"diu", std::to_string(old)}, {"play_cnt", "1"}, {"tickets", "0"}},
                                "Bearer " + engine::RandomHex(32))
                .errcd,
            0);
  // The server is stopped before its output is searched, so the line has been written by then; 0
  // is its exit status after an orderly stop.
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.ErrorOutput().find("player " + std::to_string(old) + " adopted a secret from 127.0.0.1\n"),
            std::string::npos)
      << server.ErrorOutput();
}

class LegacyCutOffTest : public BackendTest {
 protected:
  ApiLimits Limits() const override {
    ApiLimits limits = RunningServer::Generous();
    // The date is reckoned from a new ManualClock, so it lies 10 seconds ahead only as long as the
    // fixture's clock starts at the same moment.
    limits.legacyAdoptionUntilMs = ManualClock().NowMs() + 10'000;
    return limits;
  }
};

TEST_P(LegacyCutOffTest, PlayersWithoutASecretAreRefusedFromTheDateOn) {
  const std::int32_t adopted = storage().CreateUser({"Android OS 9", "Pixel", true, ""}, 0);
  const std::int32_t late = storage().CreateUser({"Android OS 9", "Pixel", true, ""}, 0);
  const std::string secret = "Bearer " + engine::RandomHex(32);
  auto login = [&](std::int32_t id, const std::string& authorization) {
    return client()
        .CallAuthorized("loginlog.php", {{"diu", std::to_string(id)}, {"play_cnt", "1"}, {"tickets", "0"}}, authorization)
        .errcd;
  };
  EXPECT_EQ(login(adopted, secret), 0);
  // Puts the clock exactly on the date, not past it: adoption has to be closed from that very
  // millisecond on.
  clock().AdvanceMs(10'000);
  EXPECT_EQ(login(adopted, secret), 0) << "a player with a secret plays on";
  // Without a secret the old player can no longer play, and bringing one no longer helps: both
  // logins get the same code, and no hash is stored.
  EXPECT_EQ(login(late, ""), kLegacyPlayerClosed);
  EXPECT_EQ(login(late, "Bearer " + engine::RandomHex(32)), kLegacyPlayerClosed);
  EXPECT_EQ(storage().SecretHashOf(late), "");
}

// Parameterized tests run only for a suite that is instantiated, and a derived or sibling fixture
// is a suite of its own, so this one needs its line beside that of IdentityTest.
BRONDEL_ON_EVERY_BACKEND(LegacyCutOffTest);

TEST_P(IdentityTest, ScoresAboveWhatAGameCanReachAreRefused) {
  const ApiLimits limits = Limits();
  // The ceilings build on each other: a course is three stages and a total four courses, so a
  // total may reach twelve times maxStageScore.
  const std::int64_t stage = limits.maxStageScore, course = 3 * stage;
  const std::string v = Victim();
  auto entry = [&](std::int64_t s1, std::int64_t c, std::int64_t t) {
    return client().Call("entryrank.php", {{"diu", v},
                                           {"scores1", std::to_string(s1)},
                                           {"scores2", "-1"},
                                           {"scores3", "-1"},
                                           {"scorec", std::to_string(c)},
                                           {"scoret", std::to_string(t)},
                                           {"course", "1"}});
  };
  auto hoop9 = [&](std::int64_t s) {
    return client().Call("entryrankhoop9.php", {{"diu", v}, {"score", std::to_string(s)}});
  };
  struct Case {
    const char* what;
    // Held as a function so that the request goes out after Fresh(), not while the table is being
    // built.
    std::function<Reply()> send;
    int errcd;
  };
  // Each refused case breaks one ceiling by exactly 1 and keeps its other values low, and the last
  // two sit right on the ceilings. The accepted entry sends -1 for two stages beside a full
  // course, so the server does not demand that the stages add up.
  const std::vector<Case> cases = {
      {"stage above its ceiling", [&] { return entry(stage + 1, 700, 700); }, kBadField},
      {"course above three stages", [&] { return entry(700, course + 1, 700); }, kBadField},
      {"total above four courses", [&] { return entry(700, 700, 4 * course + 1); }, kBadField},
      {"HOOP-9 above its ceiling", [&] { return hoop9(limits.maxHoop9Score + 1); }, kBadField},
      {"the most a game reaches", [&] { return entry(stage, course, 4 * course); }, kOk},
      {"the most HOOP-9 reaches", [&] { return hoop9(limits.maxHoop9Score); }, kOk},
  };
  for (const auto& c : cases) {
    Fresh();  // a full bucket and an untouched board for each case
    Reply r = c.send();
    EXPECT_EQ(r.errcd, c.errcd) << c.what << ": " << r.body;
  }
}

BRONDEL_ON_EVERY_BACKEND(IdentityTest);

TEST(StorageUpgrade, ADatabaseOfThePreviousServerKeepsItsPlayersAndTheirRanks) {
  auto folder = std::filesystem::temp_directory_path() / ("brondel-upgrade-" + engine::RandomHex(6));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "server.db").string();
  {
    // The connection closes at the end of this block, before OpenStorage opens the same file.
    SqliteConnection old(file);
    // The users table has no column for a secret, and score_buckets is created but left empty, so
    // right ranks can only come from the two rows in scores.
    old.ExecScript(
        "CREATE TABLE users(id INTEGER PRIMARY KEY AUTOINCREMENT, os TEXT NOT NULL DEFAULT '', "
        "device TEXT NOT NULL DEFAULT '', lang_jp INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', "
        "created_at INTEGER NOT NULL, last_login_at INTEGER NOT NULL DEFAULT 0, play_cnt INTEGER NOT NULL "
        "DEFAULT 0, tickets INTEGER NOT NULL DEFAULT 0, login_count INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO users(name, created_at) VALUES('Veteran', 1);"
        "INSERT INTO users(name, created_at) VALUES('Second', 1);"
        "CREATE TABLE scores(board INTEGER NOT NULL, user_id INTEGER NOT NULL, score INTEGER NOT NULL, "
        "reached_at INTEGER NOT NULL, PRIMARY KEY(board, user_id)) WITHOUT ROWID;"
        "CREATE TABLE score_buckets(board INTEGER NOT NULL, lvl INTEGER NOT NULL, bucket INTEGER NOT NULL, "
        "n INTEGER NOT NULL, PRIMARY KEY(board, lvl, bucket)) WITHOUT ROWID;"
        "INSERT INTO scores VALUES(0, 1, 500, 1), (0, 2, 900, 2);");
  }
  {
    auto storage = OpenStorage(file);
    EXPECT_EQ(storage->SecretHashOf(1), "");
    // Ranks are counted again from the old scores.
    EXPECT_EQ(storage->CountHigher(0, -1), 2);
    // The comparison is strict: of the scores 500 and 900 only 900 is higher than 500, while the
    // -1 above lies below both and counts the whole board.
    EXPECT_EQ(storage->CountHigher(0, 500), 1);
    EXPECT_TRUE(storage->AdoptSecret(1, SecretHash(std::string(64, 'b'))));
    EXPECT_FALSE(storage->AdoptSecret(1, SecretHash(std::string(64, 'c'))));
  }
  // Opening the file once more shows that the first hash was written to disk, that the refused
  // second one did not replace it, and that an upgraded file opens again.
  EXPECT_EQ(OpenStorage(file)->SecretHashOf(1), SecretHash(std::string(64, 'b')));
  std::filesystem::remove_all(folder);
}

// The server before this one kept the scores by board first and its counts one row per range;
// its file opens with every row, every time and every rank as they were, and takes new scores
// as before.
TEST(StorageUpgrade, AFileOfThePreviousServerKeepsEveryRowAndRank) {
  auto folder = std::filesystem::temp_directory_path() / ("brondel-upgrade-" + engine::RandomHex(6));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "server.db").string();
  const std::vector<int> boards = {0, 1, 11, 12, 13, 100};
  using Board = std::vector<std::pair<RankKey, std::int64_t>>;  // every row and its count above
  // Takes a picture of every board that can be compared with ==. The limit of 1000 is far above
  // the 60 players, so one call fetches a whole board, and a row without a standing gets -1
  // instead of being left out.
  auto read = [&](Storage& storage) {
    std::vector<Board> all;
    for (int board : boards) {
      Board rows;
      for (const auto& row : storage.RowsAfter(board, std::nullopt, 1000)) {
        auto standing = storage.StandingOf(board, row.key.userId);
        rows.push_back({row.key, standing ? standing->higher : -1});
      }
      all.push_back(std::move(rows));
    }
    return all;
  };
  std::vector<Board> before;
  {
    auto storage = OpenStorage(file);
    for (int i = 0; i < 60; ++i) {
      std::int32_t uid = storage->CreateUser({"os", "device", false, ""}, 0);
      std::vector<ScoreEntry> entries;
      for (int board : boards) {
        // Leaves out about a third of the players on each board, a different third depending on
        // the board. Player 1 is missing from board 11, as 12 divides by 3, and gets 7919 % 500 =
        // 419 on board 0. All scores stay below 500.
        if ((uid + board) % 3) entries.push_back({board, (uid * 7919 + board * 31) % 500});
      }
      storage->EnterScores(uid, entries, 1000 + uid % 4);
    }
    before = read(*storage);
  }
  {
    // Back to the previous layout, as that server left its files: scores by board first, and
    // counts of players per score range at eight levels.
    SqliteConnection old(file);
    old.ExecScript(
        "PRAGMA foreign_keys=OFF; BEGIN;"
        "CREATE TABLE old_scores(board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), "
        "score INTEGER NOT NULL, reached_at INTEGER NOT NULL, PRIMARY KEY(board, user_id)) WITHOUT ROWID;"
        "INSERT INTO old_scores SELECT board, user_id, score, reached_at FROM scores;"
        "DROP TABLE scores; ALTER TABLE old_scores RENAME TO scores;"
        "CREATE INDEX scores_order ON scores(board, score DESC, reached_at, user_id);"
        "DROP TABLE rank_counts;"
        "CREATE TABLE score_counts(board INTEGER NOT NULL, lvl INTEGER NOT NULL, bucket INTEGER NOT NULL, "
        "shard INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY(board, lvl, bucket, shard)) WITHOUT ROWID;"
        "WITH RECURSIVE lvl(k) AS (SELECT 0 UNION ALL SELECT k + 4 FROM lvl WHERE k < 28) "
        "INSERT INTO score_counts SELECT board, k, score >> k, 0, COUNT(*) FROM scores, lvl "
        "GROUP BY board, k, score >> k; COMMIT;");
    // pk = 1 is the first column of the primary key. This makes sure the file really has the old
    // layout; otherwise the comparison below would prove nothing about an upgrade.
    ASSERT_EQ(old.Exec("SELECT name FROM pragma_table_info('scores') WHERE pk = 1", {}).rows.at(0).at(0),
              SqlValue(std::string("board")));
  }
  {
    auto storage = OpenStorage(file);
    EXPECT_EQ(read(*storage), before);
    // Two empty boards would compare equal as well, so each board must have had rows to keep.
    for (std::size_t b = 0; b < boards.size(); ++b) EXPECT_FALSE(before[b].empty()) << boards[b];
    // Scores go on as before: a better one moves up, a worse one changes nothing.
    const std::int32_t first = before[0].back().first.userId;
    // The result is 1 when the entry betters the player's score and 0 when it does not. 10000 tops
    // every score made above, which is why nobody is higher afterwards.
    EXPECT_EQ(storage->EnterScores(first, {{0, 10000}}, 5000), 1);
    EXPECT_EQ(storage->EnterScores(first, {{0, 9999}}, 6000), 0);
    EXPECT_EQ(storage->StandingOf(0, first)->higher, 0);
    // The time stays that of the 10000; the lower score sent at 6000 must not touch it.
    EXPECT_EQ(storage->KeyOf(0, first)->reachedAtMs, 5000);
    storage->DeleteEntries(first);
    EXPECT_FALSE(storage->KeyOf(0, first));
    // The better score replaced the player's row instead of adding one, so after the deletion the
    // board is exactly one row shorter than before the upgrade.
    EXPECT_EQ(storage->CountHigher(0, -1), static_cast<std::int64_t>(before[0].size()) - 1);
  }
  {
    SqliteConnection upgraded(file);
    // Seen from the raw file, the key now starts with the player, the reverse of the check made
    // before the upgrade, and the old counts table is gone.
    EXPECT_EQ(upgraded.Exec("SELECT name FROM pragma_table_info('scores') WHERE pk = 1", {}).rows.at(0).at(0),
              SqlValue(std::string("user_id")));
    EXPECT_EQ(upgraded.Exec("PRAGMA integrity_check", {}).rows.at(0).at(0), SqlValue(std::string("ok")));
    EXPECT_TRUE(upgraded.Exec("SELECT 1 FROM sqlite_schema WHERE name = 'score_counts'", {}).rows.empty());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace server::test
