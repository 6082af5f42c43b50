// Requests the server must refuse, and the proof that a refused request stored nothing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/platform/Crypto.h"
#include "server/Answer.h"
#include "server/StorageFactory.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// Each test starts with one player whose total is 600 and who has no name. The refused requests
// try to change one of these, mostly with a total of 9000, so a look at the board shows whether
// anything got through.
class RefusalTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip in the base set-up returns only from that function. Without this check the code below
    // would go on to use a client for a backend that is not there.
    if (IsSkipped()) return;
    me_ = client().NewUser();
    // The three stage bests add up to the course best, 100 + 200 + 300 = 600, and the total equals
    // it.
    ASSERT_EQ(client().EnterCourse(me_, 1, 100, 200, 300, 600, 600).errcd, 0);
  }
  // The order is part of the contract: the server refuses fields out of order, and the
  // malformed-field cases change fields by position, 0 for diu, 5 for scoret and 6 for course.
  Fields Entry(const std::string& total) const {
    return {{"diu", std::to_string(me_)},
            {"scores1", "100"},
            {"scores2", "200"},
            {"scores3", "300"},
            {"scorec", "600"},
            {"scoret", total},
            {"course", "1"}};
  }
  // The player's total stands as first entered: nothing a refused request carried got in.
  void ExpectNothingStored() {
    Reply top =
        client().Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
    // The size is asserted first because the lines below read element 0.
    ASSERT_EQ(top.scores.size(), 1u) << top.body;
    EXPECT_EQ(top.scores[0], 600);
    EXPECT_EQ(top.names[0], "");
  }
  std::int32_t me_ = 0;
};

// A wrong check value must be refused before the rand is recorded. Otherwise anyone repeating the
// request with the right value would be told it is a replay.
TEST_P(RefusalTest, WrongCheckValueIsRefusedAndLeavesTheRandUnused) {
  const std::string rand = engine::RandomUuid();
  Fields fields = Entry("9000");
  fields.emplace_back("rand", rand);
  std::vector<std::string> wrongs = {
      "0123456789abcdef0123456789abcdef",
      client().CheckValueOf(Entry("9001")),  // a check value of other values
      "",
  };
  std::string right = client().CheckValueOf(fields);
  std::string upper = right;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The check value must match in case too. One made only of digits has no upper-case form and
  // would be correct, so it is left out then.
  if (upper != right) wrongs.push_back(upper);
  for (const auto& ck : wrongs) {
    Fields sent = fields;
    sent.emplace_back("ck", ck);
    Reply r = client().PostBody("entryrank.php", GameClient::Encode(sent), client().AuthorizationOf(sent));
    EXPECT_EQ(r.errcd, kBadCheckValue) << ck << " " << r.body;
  }
  ExpectNothingStored();
  // The same rand with the right check value is still fresh.
  Reply ok = client().CallWithRand("entryrank.php", Entry("9000"), rand);
  EXPECT_EQ(ok.errcd, 0) << ok.body;
}

// The manual clock puts the first use at hour 0, a refused replay at hour 23 and an accepted reuse
// at hour 25.
TEST_P(RefusalTest, ARandIsRefusedAgainForADay) {
  const std::string rand = engine::RandomUuid();
  ASSERT_EQ(client()
                .CallWithRand("updatelbname.php", {{"diu", std::to_string(me_)}, {"lbname", "Ace"}}, rand)
                .errcd,
            0);
  // Another script with other fields: a rand is spent for all writing scripts, not just for the
  // one that used it.
  Reply replay = client().CallWithRand("entryrank.php", Entry("9000"), rand);
  EXPECT_EQ(replay.errcd, kReplayedRand) << replay.body;
  clock().AdvanceMs(23LL * 3600 * 1000);
  EXPECT_EQ(client().CallWithRand("entryrank.php", Entry("9000"), rand).errcd, kReplayedRand);
  Reply top =
      client().Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  EXPECT_EQ(top.scores.at(0), 600);
  // Seen-rand records expire after a day; the background prune removes them.
  clock().AdvanceMs(2LL * 3600 * 1000);
  EXPECT_EQ(client().CallWithRand("entryrank.php", Entry("9000"), rand).errcd, 0);
  // The cut-off is hour 25 minus 24, so hour 1. Records written at hour 0, such as those of the
  // set-up's writes, lie before it, so at least one is removed.
  EXPECT_GE(storage().PruneRands(clock().NowMs() - 24LL * 3600 * 1000), 1);
}

TEST_P(RefusalTest, AReplayIsRefusedByAnotherInstanceOfTheSameDatabaseAndAfterARestart) {
  const std::string rand = engine::RandomUuid();
  const Fields name = {{"diu", std::to_string(me_)}, {"lbname", "Ace"}};
  ASSERT_EQ(client().CallWithRand("updatelbname.php", name, rand).errcd, 0);
  // A second server process: its own connections to the same database (for SQLite also what a
  // restart of the first one sees).
  auto otherStorage = OpenStorage(db_->target());
  // Works on otherStorage by reference; being declared later, it is destroyed first.
  RunningServer other(*otherStorage, Limits());
  GameClient otherClient = other.Client();
  Fields replay = name;
  replay.emplace_back("rand", rand);
  // The check value covers the rand as well, so it is computed after the rand is added and goes
  // last.
  replay.emplace_back("ck", client().CheckValueOf(replay));
  Reply r =
      otherClient.PostBody("updatelbname.php", GameClient::Encode(replay), client().AuthorizationOf(name));
  EXPECT_EQ(r.errcd, kReplayedRand) << r.body;
  // Reads store nothing, so their rands are not remembered at all.
  const Fields rank = {{"diu", std::to_string(me_)}, {"course", "0"}, {"stage", "0"}};
  const std::string readRand = engine::RandomUuid();
  EXPECT_EQ(client().CallWithRand("getrank.php", rank, readRand).errcd, 0);
  EXPECT_EQ(client().CallWithRand("getrank.php", rank, readRand).errcd, 0);
}

TEST_P(RefusalTest, AReplayOfEveryKindOfWriteStoresNothing) {
  const std::string me = std::to_string(me_);
  struct Case {
    std::string script;
    Fields first, replay;  // the replay carries other values under the same rand
  };
  // First and replay differ so that a replay that got through would show: 9000 instead of 700 on
  // the total board, Mallory instead of Ace, or a first entry on the hoop9 board. The two
  // delrank.php requests are the same, and there the error code tells.
  const std::vector<Case> cases = {
      {"entryrank.php", Entry("700"), Entry("9000")},
      {"updatelbname.php", {{"diu", me}, {"lbname", "Ace"}}, {{"diu", me}, {"lbname", "Mallory"}}},
      // Nothing to enter: the rand is all the first request stores.
      {"entryrankhoop9.php", {{"diu", me}, {"score", "-1"}}, {{"diu", me}, {"score", "9000"}}},
      {"delrank.php", {{"diu", me}}, {{"diu", me}}},
      {"newuid.php",
       {{"os", "Linux"}, {"dvname", "a"}, {"lang_jp", "0"}},
       {{"os", "Linux"}, {"dvname", "b"}, {"lang_jp", "0"}}},
  };
  for (const auto& c : cases) {
    Fresh();  // a new player with a total of 600
    // The table was filled with the id of the set-up's player, and Fresh has just made another
    // one, so diu is replaced at the time of the call. Fields without diu, as for newuid.php, pass
    // unchanged.
    auto withMe = [&](Fields fields) {
      for (auto& f : fields) {
        if (f.first == "diu") f.second = std::to_string(me_);
      }
      return fields;
    };
    const std::string rand = engine::RandomUuid();
    Reply first = client().CallWithRand(c.script, withMe(c.first), rand);
    ASSERT_EQ(first.errcd, 0) << c.script << " " << first.body;
    Reply again = client().CallWithRand(c.script, withMe(c.replay), rand);
    EXPECT_EQ(again.errcd, kReplayedRand) << c.script << " " << again.body;
    // A replayed sign-up must not hand out an id along with its error.
    EXPECT_TRUE(again.userid.empty()) << c.script << " " << again.body;
    Reply top =
        client().Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
    Reply hoop9 = client().Call("getranklisthoop9.php", {{"diu", "0"}, {"limit", "100"}});
    // Holds for each case: the first hoop9 request carries -1 and enters nothing, and its replay
    // is refused.
    EXPECT_TRUE(hoop9.scores.empty()) << c.script << " " << hoop9.body;
    // The first request did delete the player's scores, so there is no row left for the checks
    // below.
    if (c.script == "delrank.php") {
      EXPECT_TRUE(top.scores.empty()) << top.body;
      continue;
    }
    ASSERT_EQ(top.scores.size(), 1u) << c.script << " " << top.body;
    // Only the accepted entryrank.php request changes the total, from 600 to 700. A new id from
    // newuid.php has no score, so the board still has one row.
    EXPECT_EQ(top.scores[0], c.script == "entryrank.php" ? 700 : 600) << c.script;
    EXPECT_EQ(top.names[0], c.script == "updatelbname.php" ? "Ace" : "") << c.script;
  }
}

// Eight threads send the same rand with different names. Checking the rand and recording it must
// be one step on the server: with a gap between them, two requests could both find it unused.
TEST_P(RefusalTest, OfRequestsRacingWithOneRandExactlyOneActs) {
  const std::string rand = engine::RandomUuid();
  constexpr int kRacers = 8;
  // Sized before the threads start, so each one writes an element of its own and the vector never
  // moves.
  std::vector<Reply> replies(kRacers);
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    // The index is captured by value because the loop goes on changing it; what is captured by
    // reference lives until the joins below.
    racers.emplace_back([&, i] {
      Fields fields = {{"diu", std::to_string(me_)}, {"lbname", "Racer" + std::to_string(i)}};
      const std::string authorization = client().AuthorizationOf(fields);
      fields.emplace_back("rand", rand);
      fields.emplace_back("ck", client().CheckValueOf(fields));
      // A client for each thread, so the requests do not have to share one client and can overlap
      // at the server.
      GameClient own = server_->Client();
      replies[i] = own.PostBody("updatelbname.php", GameClient::Encode(fields), authorization);
    });
  }
  for (auto& t : racers) t.join();
  std::string winner;
  for (int i = 0; i < kRacers; ++i) {
    if (replies[i].errcd == 0) {
      // An empty winner means no earlier reply was a success. Each racer sends its own name, so
      // the board shows whose write was kept.
      EXPECT_EQ(winner, "") << "a second request acted: " << replies[i].body;
      winner = "Racer" + std::to_string(i);
    } else {
      EXPECT_EQ(replies[i].errcd, kReplayedRand) << replies[i].body;
    }
  }
  Reply top =
      client().Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  ASSERT_EQ(top.names.size(), 1u) << top.body;
  EXPECT_EQ(top.names[0], winner);
}

TEST_P(RefusalTest, MalformedFieldsAreRefusedWithNothingStored) {
  struct Case {
    const char* what;
    std::string script;
    Fields fields;  // before rand and ck, which are added correctly
    int errcd;
  };
  const std::string me = std::to_string(me_);
  // Changes one field of an otherwise acceptable entry, so a refusal can only come from that
  // field.
  auto entry = [&](int index, const std::string& value) {
    Fields f = Entry("9000");
    f[index].second = value;
    return f;
  };
  // Many cases sit just past a limit: 2147483648 is one more than a signed 32-bit number holds, a
  // course best of 601 is one above 100 + 200 + 300, a total of 599 is one below the course best
  // of 600, and a page of 101 rows is one above the 100 used elsewhere. The bytes ed a0 80 would
  // decode to U+D800, a surrogate, which UTF-8 does not allow, and ff never occurs in UTF-8.
  const std::vector<Case> cases = {
      {"letters in a score", "entryrank.php", entry(5, "90a0"), kBadField},
      {"plus sign", "entryrank.php", entry(5, "+9000"), kBadField},
      {"blank", "entryrank.php", entry(5, " 9000"), kBadField},
      {"empty number", "entryrank.php", entry(5, ""), kBadField},
      {"leading zero", "entryrank.php", entry(5, "09000"), kBadField},
      {"below -1", "entryrank.php", entry(5, "-2"), kBadField},
      {"above 32 bits", "entryrank.php", entry(5, "2147483648"), kBadField},
      {"course -1", "entryrank.php", entry(6, "-1"), kBadField},
      {"course 5", "entryrank.php", entry(6, "5"), kBadField},
      {"user id text", "entryrank.php", entry(0, "me"), kBadField},
      {"user id 0", "entryrank.php", entry(0, "0"), kBadField},
      {"unknown user", "entryrank.php", entry(0, std::to_string(me_ + 1000)), kUnknownUser},
      {"a course best above its three stage bests",
       "entryrank.php",
       {{"diu", me}, {"scores1", "100"}, {"scores2", "200"}, {"scores3", "300"}, {"scorec", "601"},
        {"scoret", "9000"}, {"course", "1"}},
       kBadField},
      {"a total below the course best", "entryrank.php", entry(5, "599"), kBadField},
      {"field missing",
       "entryrank.php",
       {{"diu", me}, {"scores1", "1"}, {"scoret", "9000"}, {"course", "1"}},
       kBadField},
      {"fields out of order", "updatelbname.php", {{"lbname", "Ace"}, {"diu", me}}, kBadField},
      {"field twice", "updatelbname.php", {{"diu", me}, {"diu", me}, {"lbname", "Ace"}}, kBadField},
      {"extra field", "updatelbname.php", {{"diu", me}, {"lbname", "Ace"}, {"admin", "1"}}, kBadField},
      {"name with a control character", "updatelbname.php", {{"diu", me}, {"lbname", "A\x01"}}, kBadField},
      {"name with DEL", "updatelbname.php", {{"diu", me}, {"lbname", "A\x7f"}}, kBadField},
      {"name of invalid UTF-8", "updatelbname.php", {{"diu", me}, {"lbname", "A\xff\xfe"}}, kBadField},
      {"name of an encoded surrogate",
       "updatelbname.php",
       {{"diu", me}, {"lbname", "\xed\xa0\x80"}},
       kBadField},
      {"name far too long", "updatelbname.php", {{"diu", me}, {"lbname", std::string(300, 'a')}}, kBadField},
      {"stage on the total board",
       "getranklist.php",
       {{"diu", me}, {"limit", "100"}, {"course", "0"}, {"stage", "1"}},
       kBadField},
      {"page of 0 rows",
       "getranklist.php",
       {{"diu", me}, {"limit", "0"}, {"course", "0"}, {"stage", "0"}},
       kBadField},
      {"page too long",
       "getranklist.php",
       {{"diu", me}, {"limit", "101"}, {"course", "0"}, {"stage", "0"}},
       kBadField},
      {"language not 0 or 1", "newuid.php", {{"os", "Linux"}, {"dvname", "x"}, {"lang_jp", "2"}}, kBadField},
  };
  for (const auto& c : cases) {
    Reply r = client().Call(c.script, c.fields);
    // Field errors are reported in the body's errcd; the HTTP status stays 200.
    EXPECT_EQ(r.status, 200) << c.what;
    EXPECT_EQ(r.errcd, c.errcd) << c.what << ": " << r.body;
  }
  ExpectNothingStored();

  // Malformed bodies: no rand, rand not a UUID, a broken escape, ck not last.
  Fields noRand = {{"diu", me}, {"lbname", "Ace"}};
  // The check value is computed over the fields as they are, so it is right and the missing rand
  // is the only mistake. The next two bodies follow the same pattern.
  noRand.emplace_back("ck", client().CheckValueOf(noRand));
  Fields badRand = {{"diu", me}, {"lbname", "Ace"}, {"rand", "not-a-uuid"}};
  badRand.emplace_back("ck", client().CheckValueOf(badRand));
  Fields ckFirst = {{"diu", me}, {"lbname", "Ace"}, {"rand", engine::RandomUuid()}};
  // The argument is computed before the insertion, so the value covers the three fields without ck
  // itself.
  ckFirst.insert(ckFirst.begin(), {"ck", client().CheckValueOf(ckFirst)});
  // The last two bodies are written by hand because the encoder would not produce them: %zz is no
  // hexadecimal escape, and "diu" has no equals sign.
  for (const std::string& body :
       {GameClient::Encode(noRand), GameClient::Encode(badRand), GameClient::Encode(ckFirst),
        std::string("diu=%zz&lbname=Ace"), std::string("diu")}) {
    Reply r = client().PostBody("updatelbname.php", body, client().AuthorizationOf({{"diu", me}}));
    EXPECT_EQ(r.errcd, kBadField) << body << ": " << r.body;
  }
  ExpectNothingStored();
}

TEST_P(RefusalTest, OversizeBodiesAreRefusedBeforeTheScriptRuns) {
  // The 9000 spaces take at least a byte each however they are encoded. The answer is HTTP status
  // 413, not the errcd that an overlong name gets from the script.
  Fields fields = {{"diu", std::to_string(me_)}, {"lbname", "Ace" + std::string(9000, ' ')}};
  Reply r = client().Call("updatelbname.php", fields);
  EXPECT_EQ(r.status, 413) << r.body;
  ExpectNothingStored();
}

TEST_P(RefusalTest, UnknownPathsAnswer404) {
  EXPECT_EQ(client().Call("nosuchscript.php", {{"diu", "1"}}).status, 404);
  // getrank.php does exist for the game's calls, but a GET on it answers like an unknown path.
  auto get = client().http().Get((server_->settings().apiPath + "getrank.php").c_str());
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
  for (const char* path : {"/", "/ap/", "/ap/brondel/api/", "/index.php"}) {
    auto res = client().http().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

BRONDEL_ON_EVERY_BACKEND(RefusalTest);

class RateLimitTest : public BackendTest {
 protected:
  // Each pair is tokens per second, then the burst: {5, 10} allows 10 requests at once and gives
  // back 5 each second. The clock is moved by hand, so nothing refills until a test advances it.
  ApiLimits Limits() const override {
    ApiLimits limits;
    limits.perAddress = {5, 10};
    limits.perAddressDownloads = {1, 3};
    limits.perUser = {1, 3};
    limits.perAddressNewIds = {1, 2};
    return limits;
  }
};

TEST_P(RateLimitTest, FloodsAreRefusedUntilTheBucketRefills) {
  std::int32_t me = client().NewUser();  // uses one of the address's 10
  auto rank = [&] {
    return client().Call("getrank.php", {{"diu", std::to_string(me)}, {"course", "0"}, {"stage", "0"}});
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rank().status, 200) << i;
  // The fourth request of this user finds the burst of 3 used up.
  Reply limited = rank();
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.errcd, kTooManyRequests);

  // The address has its own bucket: 10, of which 6 are used by now.
  client().NewUser();
  auto top = [&] {
    return client().Call("getranklist.php",
                         {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  };
  // Used so far: two sign-ups, three answered rank requests and the refused one, which also took a
  // token from the address. That is 6 of 10, so 4 are left. The bound of 20 ends the loop even if
  // no limit applies.
  int allowed = 0;
  while (allowed < 20 && top().status == 200) ++allowed;
  EXPECT_EQ(allowed, 4);
  // Downloads have their own bucket: a drained API bucket does not stop the configuration
  // (phones behind one carrier address all fetch it), and floods of downloads stop on theirs.
  auto download = [&] {
    auto res = client().http().Get((server_->settings().configPath + "1301.txt").c_str());
    return res ? res->status : -1;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(download(), 404) << i;  // no folder in this test: allowed, not found
  // The fourth download is past the burst of 3.
  EXPECT_EQ(download(), 429);
  EXPECT_EQ(top().status, 429);

  // One second gives the user 1 token and the address 5, so it is the user's bucket that refuses
  // the second request below.
  clock().AdvanceMs(1000);
  EXPECT_EQ(rank().status, 200);
  EXPECT_EQ(rank().status, 429);  // one token per second for the user
}

// The limit has to be checked before the rand is recorded. A refused sign-up would otherwise use
// up its rand, and sending it again would be answered as a replay instead of with an id.
TEST_P(RateLimitTest, NewIdsHaveABucketOfTheirOwnAndARefusedSignUpMaySendTheSameRandAgain) {
  const Fields signUp = {{"os", "Android"}, {"dvname", "phone"}, {"lang_jp", "0"}};
  EXPECT_EQ(client().Call("newuid.php", signUp).status, 200);
  // The second sign-up empties the burst of 2 for new ids.
  EXPECT_EQ(client().Call("newuid.php", signUp).status, 200);
  const std::string rand = "0f0e8a52-3a40-4a8e-9d3c-0a1b2c3d4e5f";
  Reply refused = client().CallWithRand("newuid.php", signUp, rand);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.errcd, kTooManyRequests);
  // The address itself is not used up by it: the board still opens.
  EXPECT_EQ(client().Call("getranklist.php", {{"diu", "0"}, {"limit", "10"}, {"course", "0"}, {"stage", "0"}}).status,
            200);
  // At 1 token per second this buys exactly one more sign-up.
  clock().AdvanceMs(1000);
  Reply again = client().CallWithRand("newuid.php", signUp, rand);
  EXPECT_EQ(again.status, 200) << again.body;
  EXPECT_FALSE(again.userid.empty());
}

BRONDEL_ON_EVERY_BACKEND(RateLimitTest);

}  // namespace
}  // namespace server::test
