// The real game binary against the real server binary on loopback: a first start gets a user
// id, the second start sends the login log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/platform/PrefsStore.h"
#include "tests/common/SqliteQuery.h"

namespace fs = std::filesystem;

namespace {
// Binding with port 0 left in the address lets the kernel pick an unused port, and getsockname
// reads back which one. The socket is closed before returning so that the server can bind the
// number itself.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// A connection succeeds only once something listens on the port, so this serves as the test of
// whether the server is up. It sends no request; a refused connection is simply false.
bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// The command goes through the shell, which the callers need for their output redirection. The
// result is the exit code, or -1 if the shell did not end normally, so comparing with 0 catches
// both kinds of failure.
int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns the first column of the first row. A file that does not open, a statement that fails, an
// empty result and a NULL all give an empty string, so callers check the length or content and not
// just that the call returned.
std::string QueryText(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  std::string value;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      // The text belongs to the statement and is gone after the finalize below, so it is copied
      // here.
      value = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return value;
}

// Opens without the create flag, so a wrong path fails instead of leaving a new empty database
// behind. True means that the SQL ran, not that it changed a row.
bool Execute(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  bool ok = sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(h);
  return ok;
}

class ServerRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files; a
    // leftover directory with the same id is cleared first, as an old database would upset the row
    // counts.
    dir = fs::temp_directory_path() / ("brondel_roundtrip_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    port = FreePort();
    // Starts from the project's own settings and changes just the two server addresses, so the
    // game and the server run with their usual values but talk over loopback.
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(BRONDEL_SETTINGS));
    const std::string host = "http://127.0.0.1:" + std::to_string(port);
    settings["DefaultAppSVURL"] = host + "/ap/brondel/api/";
    settings["URLBase"] = host + "/ap/adorder/";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the server is forked and reads it.
    std::ofstream(dir / "settings.json") << settings.dump(2);
    server = fork();
    if (server == 0) {
      const std::string p = std::to_string(port), s = (dir / "settings.json").string(),
                        db = (dir / "server.db").string();
      execl(BRONDEL_SERVER, BRONDEL_SERVER, "--port", p.c_str(), "--settings", s.c_str(), "--db", db.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl failed. The child is a copy of the test process, and _exit ends it
      // without running the parent's exit handlers or going on with the tests.
      _exit(127);
    }
    // Polls every 10 ms for at most about 5 seconds. The loop can end through success or through
    // the limit, so the assertion after it probes once more to tell which.
    for (int i = 0; i < 500 && !Accepts(port); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Accepts(port)) << "the server did not start";
  }
  void TearDown() override {
    // The server id is still -1 if SetUp stopped before the fork or the fork failed, and kill with
    // -1 would signal every process that this user may signal.
    if (server > 0) {
      kill(server, SIGTERM);
      // Waits for the server to end before its directory is removed, so it is not still writing
      // its database there, and so that no zombie process is left.
      waitpid(server, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  // Runs the game for 3 seconds and returns the state it dumped. Successive calls in a test share
  // one data directory, so the second call is the next start of the same installation, with the
  // prefs of the first. A run that leaves no dump makes the parse throw, which fails the test.
  nlohmann::json StartGame(const char* dumpName) {
    const fs::path dump = dir / dumpName;
    const std::string command = std::string(BRONDEL_BINARY) + " --headless --seconds 3 --data-dir " +
                                (dir / "game").string() + " --settings " + (dir / "settings.json").string() +
                                " --dump-state " + dump.string() + " > " + (dir / "game.log").string() +
                                " 2>&1";
    EXPECT_EQ(RunCommand(command), 0);
    return nlohmann::json::parse(std::ifstream(dump));
  }

  fs::path dir;
  int port = 0;
  pid_t server = -1;
};
}  // namespace

TEST_F(ServerRoundTrip, FirstStartGetsAUserIdAndTheSecondSendsTheLoginLog) {
  const nlohmann::json first = StartGame("first.json");
  const std::string uid = first["game"]["userId"];
  ASSERT_FALSE(uid.empty());
  EXPECT_TRUE(std::all_of(uid.begin(), uid.end(), ::isdigit)) << uid;
  EXPECT_EQ(first["game"]["prefs"]["UserID"], uid);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 0);  // no login log in that run

  // The unchanged id and the single row in users show that the second start used the stored id and
  // did not register again.
  const nlohmann::json second = StartGame("second.json");
  EXPECT_EQ(second["game"]["userId"], uid);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 1);
}

TEST_F(ServerRoundTrip, TheNewPlayersSecretIsStoredByTheGameAndOnlyItsHashByTheServer) {
  const nlohmann::json first = StartGame("first.json");
  EXPECT_EQ(first["game"]["prefs"]["UserSecret"], "(set)");  // never in a dump
  std::string secret;
  {
    // The store is read after the game has exited and closed by the end of this block, before the
    // second start opens the same directory.
    engine::PrefsStore store((dir / "game").string());
    secret = store.GetString("UserSecret");
  }
  EXPECT_EQ(secret.size(), 64u);
  const std::string hash = QueryText(dir / "server.db", "SELECT secret_hash FROM users");
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_NE(hash, secret);
  // Comparing lengths cannot show that the hash belongs to the secret. The second start does: its
  // login is counted only if the server accepts the secret that the game kept.
  StartGame("second.json");
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 1);  // the login log got in
}

TEST_F(ServerRoundTrip, APlayerOfThePreviousVersionKeepsItsIdAndGetsASecretAtTheNextStart) {
  const nlohmann::json first = StartGame("first.json");
  const std::string uid = first["game"]["userId"];
  // What the previous game and server kept: an id and no secret on either side.
  {
    engine::PrefsStore store((dir / "game").string());
    store.DeleteKey("UserSecret");
    // The deletion has to be on disk before the next start, which is another process and reads
    // only the file.
    ASSERT_TRUE(store.Flush());
  }
  ASSERT_TRUE(Execute(dir / "server.db", "UPDATE users SET secret_hash = ''"));

  // The one start has to do both: get a secret stored on each side and still send its login log,
  // for the same id and without adding a row to users.
  const nlohmann::json upgraded = StartGame("upgraded.json");
  EXPECT_EQ(upgraded["game"]["userId"], uid);
  EXPECT_EQ(upgraded["game"]["prefs"]["UserSecret"], "(set)");
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 1);
  EXPECT_EQ(QueryText(dir / "server.db", "SELECT secret_hash FROM users").size(), 64u);
  // And the start after that still acts for the player with the secret it made.
  StartGame("later.json");
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 2);
}

namespace {
// The texts on screen in a state dump, and whether any lacks a glyph.
std::vector<std::string> TextsShown(const nlohmann::json& dump, bool& missingGlyphs) {
  // The flag is only ever raised here and never cleared, so the caller sets it to false first. An
  // item is marked by having the missingGlyphs key at all, whatever its value.
  std::vector<std::string> texts;
  for (const auto& item : dump["ui"]) {
    if (item["kind"] != "text") continue;
    texts.push_back(item["text"]);
    missingGlyphs = missingGlyphs || item.contains("missingGlyphs");
  }
  return texts;
}
}  // namespace

// Another device took the player over (the server keeps a secret that is not the game's): each
// start tells the player so, in its language and with the id an operator gives back, and OK
// closes it. Once the operator gives the player back, the next start takes it again and the
// message is gone.
TEST_F(ServerRoundTrip, APlayerHeldByAnotherDeviceIsToldSoOnScreenUntilTheOperatorGivesItBack) {
  const std::string uid = StartGame("first.json")["game"]["userId"];
  ASSERT_FALSE(uid.empty());
  // It has the length of a real hash, 64 characters, so the server sees an ordinary stored hash
  // that does not match the game's secret.
  const std::string elsewhere(64, 'e');  // the hash of the other device's secret
  ASSERT_TRUE(Execute(dir / "server.db", ("UPDATE users SET secret_hash = '" + elsewhere + "'").c_str()));
  struct Case {
    const char* lang;
    // The message is compared by its beginning, so only the part up to the id and the few words
    // after it is fixed here; the title has to match whole.
    std::string title, message;
  } cases[] = {
      {"en", "Held by Another Device", "This player (ID " + uid + ") is held by another device"},
      {"ja", "別の端末で使用中です", "このプレイヤー（ID " + uid + "）は別の端末で使われている"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const fs::path shown = dir / (std::string(c.lang) + "-shown.json"),
                   closed = dir / (std::string(c.lang) + "-closed.json");
    // The first dump at 2.5 s catches the message on screen, the tap at 3.0 s presses its OK, and
    // the dump at 4.0 s shows the screen after it. The run lasts 4.5 s so that the last step is
    // still reached.
    std::ofstream(dir / "script.txt")
        << "2.5 dump " << shown.string() << "\n3.0 tap OnClickButton1\n4.0 dump " << closed.string() << "\n";
    ASSERT_EQ(
        RunCommand(std::string(BRONDEL_BINARY) + " --headless --seconds 4.5 --lang " + c.lang + " --script " +
                   (dir / "script.txt").string() + " --data-dir " + (dir / "game").string() + " --settings " +
                   (dir / "settings.json").string() + " > " + (dir / "game.log").string() + " 2>&1"),
        0);
    bool missing = false;
    const auto texts = TextsShown(nlohmann::json::parse(std::ifstream(shown)), missing);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.title), texts.end()) << nlohmann::json(texts).dump();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.starts_with(c.message);
    })) << nlohmann::json(texts).dump();
    // Checked before the second dump is read, because that call passes the same flag. This is what
    // catches a font without the Japanese characters.
    EXPECT_FALSE(missing);
    const auto after = TextsShown(nlohmann::json::parse(std::ifstream(closed)), missing);
    EXPECT_EQ(std::find(after.begin(), after.end(), c.title), after.end()) << "OK did not close it";
  }
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 0);  // nothing acted for the player

  // The admin command works on the database file directly while the server keeps running, so the
  // next start has to see the change without a server restart.
  ASSERT_EQ(RunCommand(std::string(BRONDEL_SERVER) + " admin player reset-secret --user " + uid + " --db " +
                       (dir / "server.db").string() + " > " + (dir / "admin.log").string() + " 2>&1"),
            0);
  bool missing = false;
  const auto back = TextsShown(StartGame("back.json"), missing);
  EXPECT_EQ(std::find(back.begin(), back.end(), "Held by Another Device"), back.end());
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT login_count FROM users"), 1);
  // A full-length hash that differs from the planted one shows that the game's start stored a new
  // secret, and that the operator's command did not just leave the field cleared.
  const std::string hash = QueryText(dir / "server.db", "SELECT secret_hash FROM users");
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_NE(hash, elsewhere);
}

TEST_F(ServerRoundTrip, ABotPlaysCourseOneToItsFinalResultAndTheServerRanksIt) {
  StartGame("first.json");  // the user id
  // Not run through StartGame, since it needs the bot, a starting course and 200 seconds to get
  // through three stages and the result. The data directory is the same, so the score is sent for
  // the player registered above.
  const std::string command =
      std::string(BRONDEL_BINARY) + " --headless --start course:1 --bot --seconds 200 --data-dir " +
      (dir / "game").string() + " --settings " + (dir / "settings.json").string() + " --dump-state " +
      (dir / "course.json").string() + " > " + (dir / "course.log").string() + " 2>&1";
  ASSERT_EQ(RunCommand(command), 0);
  const nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / "course.json"));
  const nlohmann::json& run = dump["game"]["run"];
  EXPECT_EQ(dump["activeScene"], "Stage3");  // it went on through stages 1, 2 and 3
  EXPECT_EQ(dump["game"]["phase"], "GameResult");
  EXPECT_TRUE(run["isEndCourse"].get<bool>());
  const int total = run["totalScore"];
  // The three stage scores must add up to the total, which catches a stage counted twice or
  // dropped on the way to the next scene.
  EXPECT_EQ(total, run["score1"].get<int>() + run["score2"].get<int>() + run["score3"].get<int>());
  EXPECT_GT(run["score1"].get<int>(), 0);
  EXPECT_GT(run["score3"].get<int>(), 0);
  // The grade, the stored best and the overall position the server gave.
  const nlohmann::json& result = dump["game"]["result"];
  ASSERT_TRUE(result["rank"].is_string());
  EXPECT_FALSE(result["rank"].get<std::string>().empty());
  EXPECT_EQ(dump["game"]["prefs"]["CourseBest_1"], total);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT score FROM scores WHERE board = 1"), total);
  // Board 0 holds the same total as board 1 because this player has a score on one course only.
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT score FROM scores WHERE board = 0"), total);
  ASSERT_TRUE(result["position"].is_string()) << result.dump();
  EXPECT_EQ(result["position"], "1");  // the only player on this server
}

TEST_F(ServerRoundTrip, ABotPlaysHoopsToItsResultAndTheTitleShowsItsHoopsPosition) {
  StartGame("first.json");  // the user id
  const std::string command =
      std::string(BRONDEL_BINARY) + " --headless --start hoops --bot --seconds 90 --data-dir " +
      (dir / "game").string() + " --settings " + (dir / "settings.json").string() + " --dump-state " +
      (dir / "hoops.json").string() + " > " + (dir / "hoops.log").string() + " 2>&1";
  ASSERT_EQ(RunCommand(command), 0);
  const nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / "hoops.json"));
  EXPECT_EQ(dump["activeScene"], "Hoops9-1");
  EXPECT_EQ(dump["game"]["phase"], "GameResult");
  const nlohmann::json& hoops = dump["game"]["hoops"];
  ASSERT_TRUE(hoops.is_object()) << dump["game"].dump();
  EXPECT_EQ(hoops["state"], "RESULT");
  EXPECT_EQ(hoops["ballLeft"], 0);
  // At least 15 shots with no ball left means that the game was played to its end and not cut off
  // by the 90 seconds.
  EXPECT_GE(hoops["numShot"].get<int>(), 15);
  const int score = hoops["score"];
  // Stops here on a zero, as the comparisons with the stored best and the board below would prove
  // little about a score that was never made.
  ASSERT_GT(score, 0) << "the bot scored nothing in a whole game";
  EXPECT_EQ(hoops["panel"].size(), 9u);

  // The grade, the stored best, the HOOP-9 board and the position the server gave.
  const nlohmann::json& result = dump["game"]["result"];
  ASSERT_TRUE(result["rank"].is_string());
  EXPECT_FALSE(result["rank"].get<std::string>().empty());
  EXPECT_EQ(dump["game"]["prefs"]["HoopsBest_1"], score);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT score FROM scores WHERE board = 100"), score);
  EXPECT_EQ(result["position"], "1");  // the only player on this server

  // The next start's title shows that position.
  const nlohmann::json title = StartGame("title.json");
  // Asserted first, because reading a key from something that is not an object would throw and
  // hide the dump that explains the failure.
  ASSERT_TRUE(title["game"]["title"].is_object()) << title["game"].dump();
  EXPECT_EQ(title["game"]["title"]["rankHoops"], "1");
}

TEST_F(ServerRoundTrip, ANameSetInTheSettingsShowsOnTheLeaderboardAndARedeemedGiftOnTheTitle) {
  // A first run plays stage 1 to put the player on the board.
  const std::string common =
      " --data-dir " + (dir / "game").string() + " --settings " + (dir / "settings.json").string();
  ASSERT_EQ(RunCommand(std::string(BRONDEL_BINARY) + " --headless --start course:1 --bot --seconds 40" +
                       common + " > " + (dir / "play.log").string() + " 2>&1"),
            0);
  // A start between the bot's run and the gift gives the player's id and the ticket count before
  // the gift, which the checks below add 5 to. The count is read and not assumed, since playing
  // may have changed it.
  const nlohmann::json played = StartGame("played.json");
  const std::string uid = played["game"]["userId"];
  const int tickets = played["game"]["fields"]["numOfTicketFree"];
  ASSERT_EQ(RunCommand(std::string(BRONDEL_SERVER) + " admin gift add --user " + uid +
                       " --code HOOP-5 --tickets 5 --db " + (dir / "server.db").string() + " > " +
                       (dir / "admin.log").string() + " 2>&1"),
            0);

  // Times are seconds from the start, and each step leaves the screen time to react to the one
  // before. The code is typed with a blank on each side and must still be accepted. The dump at
  // 4.0 s comes before the tap that closes the gift's message, the next after the settings are
  // closed, and the last 2.2 s after the ranking is opened, to give the server time to answer.
  std::ofstream(dir / "script.txt") << "1.5 tap OnClickSettings\n"
                                       "2.5 tap OnClickYourNameForEdit\n"
                                       "2.6 text Hoop Star\n"
                                       "2.7 enter\n"
                                       "3.0 tap OnClickCodeEntryForEdit\n"
                                       "3.1 text  HOOP-5 \n"
                                       "3.2 enter\n"
                                       "4.0 dump " +
                                           (dir / "gift.json").string() +
                                           "\n"
                                           "4.2 tap OnClickButton1\n"
                                           "4.8 tap OnClickClose\n"
                                           "5.6 dump " +
                                           (dir / "title.json").string() +
                                           "\n"
                                           "5.8 tap OnClickRanking\n"
                                           "8.0 dump " +
                                           (dir / "ranking.json").string() + "\n";
  ASSERT_EQ(
      RunCommand(std::string(BRONDEL_BINARY) + " --headless --seconds 8.5 --script " +
                 (dir / "script.txt").string() + common + " > " + (dir / "menus.log").string() + " 2>&1"),
      0);
  const nlohmann::json gift = nlohmann::json::parse(std::ifstream(dir / "gift.json"));
  EXPECT_EQ(gift["game"]["prefs"]["playerName"], "Hoop Star") << gift["game"].dump();
  const nlohmann::json title = nlohmann::json::parse(std::ifstream(dir / "title.json"));
  // Checks the stored count, and the title check below the number shown: a title that kept its old
  // number after the settings closed would pass here and fail there.
  EXPECT_EQ(title["game"]["fields"]["numOfTicketFree"], tickets + 5);
  ASSERT_TRUE(title["game"]["title"].is_object()) << title["game"].dump();
  EXPECT_EQ(title["game"]["title"]["tickets"], tickets + 5) << title["game"]["title"].dump();
  const nlohmann::json ranking = nlohmann::json::parse(std::ifstream(dir / "ranking.json"));
  // Looks for the player's own row by its me mark, not by the name, so a list without that row
  // fails as well. The score was sent before the name was set, so the row must show the new name
  // for an older score.
  bool found = false;
  for (const auto& row : ranking["game"]["ranking"]["rows"])
    if (row["me"] == true) found = row["name"] == "Hoop Star";
  EXPECT_TRUE(found) << ranking["game"]["ranking"].dump();
}
