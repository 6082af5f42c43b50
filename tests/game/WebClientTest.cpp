// The game's side of the server protocol, against a real HTTP server on loopback.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "GameFixture.h"
#include "My/Script/Manager/ReplayUploader.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Deflate.h"
#include "tests/common/FakeHttpServer.h"

namespace {

// Answers every script with what the test sets, and keeps the form fields of every request.
class FakeApi {
 public:
  // Installs the routes before the server starts, so no request can arrive ahead of its handler.
  // The handlers run on the HTTP library's worker threads while the test runs on its own, which is
  // why the shared state is reached under the mutex or kept in atomics.
  FakeApi() {
    httplib::Server& routes = server_.routes();
    // One handler serves both address forms. Group 1 holds the script name below api/, such as
    // newuid.php, and group 2 holds v2/replay, so exactly one of them has matched when the request
    // is recorded.
    routes.Post(R"(/ap/brondel/(?:api/(.+)|(v2/replay)))", [this](const httplib::Request& req, httplib::Response& res) {
      std::vector<std::pair<std::string, std::string>> fields;
      // Keep the order as sent: parse the body ourselves.
      std::string body = req.body;
      std::size_t start = 0;
      // The bound is inclusive so that an empty last piece still counts as a field. The body
      // "a=1&b" gives a with "1" and then b with an empty value, and an empty body gives one field
      // with an empty key and value.
      while (start <= body.size()) {
        auto amp = body.find('&', start);
        std::string pair = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        auto eq = pair.find('=');
        // Decoding comes after the split at & and =, so an encoded separator inside a value stays
        // part of that value.
        fields.emplace_back(
            httplib::detail::decode_url(pair.substr(0, eq), true),
            eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
        if (amp == std::string::npos) break;
        start = amp + 1;
      }
      {
        // The request is recorded before the handler can be held, so a test can inspect a request
        // whose answer is still pending. The lock ends with this block; held any longer, it would
        // block requests() and Answer() for as long as the answers are held.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({req.matches[1].matched ? req.matches[1].str() : req.matches[2].str(), fields,
                             req.get_header_value("Authorization")});
      }
      server_.WaitWhileHeld();
      // Status and body are read only after the hold ends, so a held request gets whatever
      // Answer() set last, not what was set when it arrived.
      std::lock_guard<std::mutex> lock(mutex_);
      res.status = status_;
      res.set_content(answer_, "application/json");
      // Only the 3xx statuses name a new place. A client that follows with a POST lands on the
      // route below and is counted there.
      if (status_ >= 300 && status_ < 400) res.set_header("Location", "/moved");
    });
    // Somewhere else to send a form to; the game must not go there.
    routes.Post("/moved", [this](const httplib::Request&, httplib::Response& res) {
      ++movedPosts;
      res.set_content(R"({"errcd": 0, "userid": "666"})", "application/json");
    });
    routes.Get("/ap/adorder/1301.txt", [this](const httplib::Request&, httplib::Response& res) {
      ++configFetches;
      // Held, so that the second request for it finds the first still under way.
      server_.WaitWhileHeld();
      res.set_content(R"({"adOrderInsteV41": ["9,6"], "shareFormat": ["Play Brondel!"]})", "text/plain");
    });
    server_.Start();
  }
  ~FakeApi() { server_.Stop(); }
  std::string base() const { return server_.Url("/ap/brondel/api/"); }
  std::string configBase() const { return server_.Url("/ap/adorder/"); }
  // Holds for every script until the next call, so a test that needs different answers must wait
  // for one exchange to end before it changes the answer.
  void Answer(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    answer_ = std::move(body);
  }
  // One received form: the script part of the address, the decoded fields in the order sent, and
  // the Authorization header, which is empty when none came.
  struct Request {
    std::string script;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string authorization;
  };
  // Returns a copy made under the lock, so a test can walk or erase from the list while worker
  // threads go on adding to the real one.
  std::vector<Request> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  test::FakeHttpServer& http() { return server_; }
  // Counted on entry, before any hold, so the number includes downloads that have not been
  // answered yet.
  std::atomic<int> configFetches{0};
  std::atomic<int> movedPosts{0};

 private:
  std::mutex mutex_;
  std::vector<Request> requests_;
  int status_ = 200;
  std::string answer_ = R"({"errcd": 0})";
  // Declared last and therefore destroyed first, while the mutex, the list and the answer its
  // handlers use still exist.
  test::FakeHttpServer server_;
};

// Runs the real request, configuration and replay components against FakeApi. The fake server is a
// member, so it is already listening when the constructor body asks for its addresses. The scene
// holds no DataManager; a test that needs the player's data loads one itself.
class WebClientTest : public GameTest {
 protected:
  WebClientTest() {
    BuildSettings s = BuildSettings::Current();
    // The addresses are set before the scene loads, so components that read the settings as they
    // are created find the fake server there.
    s.DefaultAppSVURL = api.base();
    s.URLBase = api.configBase();
    BuildSettings::Set(s);
    engine.scenes().Register("Net", [](engine::Scene& sc) {
      auto& o = sc.CreateObject("AppManager");
      o.AddComponent<WebRequestManager>();
      o.AddComponent<WebConfig>();
      o.AddComponent<ReplayUploader>();
    });
    engine.scenes().LoadScene("Net");
    web = engine::FindObjectOfType<WebRequestManager>();
    config = engine::FindObjectOfType<WebConfig>();
    uploader = engine::FindObjectOfType<ReplayUploader>();
  }
  // Real transfers take real time: step frames with a short real pause until done.
  template <class F>
  bool Await(F&& done, int limitMs = 9000) {
    // The limit counts only the pauses, so the real wait can be longer. Each round also moves the
    // game clock one frame: the default of 9000 allows 4500 rounds, which is 150 s of game time.
    for (int waited = 0; waited < limitMs; waited += 2) {
      engine.StepFrame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Sends one request through `send` and returns what the callback got: nullopt for no record.
  std::optional<WebRequestData> Roundtrip(const std::function<void(WebRequestCallback)>& send) {
    // Kept apart from the result because a failed request also calls back, with null. Without this
    // flag a failure would look the same as an answer that has not come yet.
    bool called = false;
    std::optional<WebRequestData> got;
    send([&](const WebRequestData* d) {
      called = true;
      // The record is copied, so the returned value does not depend on the pointer after the
      // callback ends.
      if (d) got = *d;
    });
    EXPECT_TRUE(Await([&] { return called; }));
    return got;
  }

  FakeApi api;
  WebRequestManager* web = nullptr;
  WebConfig* config = nullptr;
  ReplayUploader* uploader = nullptr;
};

std::vector<std::string> Keys(const FakeApi::Request& r) {
  std::vector<std::string> keys;
  for (auto& f : r.fields) keys.push_back(f.first);
  return keys;
}
}  // namespace

TEST(WebRequestCheckValue, KnownListAndEmptyValues) {
  BuildSettings s;
  s.KeyForHashHead = "brd4";
  s.KeyForHashTail = "k8Tq2zWm";
  BuildSettings::Set(s);
  // MD5 of "brd4" + "Linux" + "" + "0" + "k8Tq2zWm": keys never count, an empty value adds nothing.
  EXPECT_EQ(WebRequestManager::HashStringForRequestParam({{"os", "Linux"}, {"dvname", ""}, {"lang_jp", "0"}}),
            "fc82f673551d8612b599401b566753fd");
  // The values are joined without a separator and the keys are left out, so "Linux0" alone and
  // "Linux" followed by "0" give the same check value.
  EXPECT_EQ(WebRequestManager::HashStringForRequestParam({{"os", "Linux0"}}),
            WebRequestManager::HashStringForRequestParam({{"a", "Linux"}, {"b", "0"}}));
  const auto a = WebRequestManager::GetRandomParam(), b = WebRequestManager::GetRandomParam();
  EXPECT_EQ(a.key, "rand");
  EXPECT_EQ(a.value.size(), 36u);
  EXPECT_NE(a.value, b.value);
}

TEST_F(WebClientTest, EveryScriptSendsItsFieldsInOrderThenRandAndCheckValue) {
  // The keys list the script's own fields in the order sent, without the closing rand and ck. The
  // values name just the fields worth checking, and they also tell apart two cases that use the
  // same script.
  struct Case {
    std::function<void()> send;
    const char* script;
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, std::string>> values;
  };
  // Two expectations differ from the arguments. Where the list calls pass true, diu goes out as 0
  // instead of 42, and GetRankListHoop9 sends a limit of 100 although it is given 30, while
  // GetRankList sends its 100 and 50 unchanged.
  const Case cases[] = {
      {[&] { web->GetNewUserID(nullptr); }, "newuid.php", {"os", "dvname", "lang_jp"}, {{"lang_jp", "0"}}},
      {[&] { web->SendLoginLog("42", 7, 10); },
       "loginlog.php",
       {"diu", "play_cnt", "tickets"},
       {{"play_cnt", "7"}, {"tickets", "10"}}},
      {[&] { web->SendScore("42", 900, 1800, 3000, 5700, 11000, 2, nullptr); },
       "entryrank.php",
       {"diu", "scores1", "scores2", "scores3", "scorec", "scoret", "course"},
       {{"scoret", "11000"}, {"course", "2"}}},
      {[&] { web->GetRank("42", 0, 0, nullptr); },
       "getrank.php",
       {"diu", "course", "stage"},
       {{"course", "0"}}},
      {[&] { web->GetRankList("42", 100, true, 3, 0, nullptr); },
       "getranklist.php",
       {"diu", "limit", "course", "stage"},
       {{"diu", "0"}, {"limit", "100"}, {"course", "3"}}},
      {[&] { web->GetRankList("42", 50, false, 0, 0, nullptr); },
       "getranklist.php",
       {"diu", "limit", "course", "stage"},
       {{"diu", "42"}, {"limit", "50"}}},
      {[&] { web->EntryLBName("42", "", nullptr); }, "updatelbname.php", {"diu", "lbname"}, {{"lbname", ""}}},
      {[&] { web->EntryLBName("42", "ダンク王", nullptr); },
       "updatelbname.php",
       {"diu", "lbname"},
       {{"lbname", "ダンク王"}}},
      {[&] { web->DeleteRank("42"); }, "delrank.php", {"diu"}, {}},
      {[&] { web->SendScoreHoop9("42", -5, nullptr); },
       "entryrankhoop9.php",
       {"diu", "score"},
       {{"score", "-5"}}},
      {[&] { web->GetRankHoop9("42", nullptr); }, "getrankhoop9.php", {"diu"}, {}},
      {[&] { web->GetRankListHoop9("42", 30, true, nullptr); },
       "getranklisthoop9.php",
       {"diu", "limit"},
       {{"diu", "0"}, {"limit", "100"}}},
      {[&] { web->GetGiftCode("42", nullptr); }, "getgiftcode.php", {"diu"}, {}},
      {[&] { web->UpdateGiftFin("42", nullptr); }, "updategiftfin.php", {"diu"}, {}},
  };
  for (const Case& c : cases) c.send();
  // Waits on what the server has received, not on callbacks: the cases pass no callback, and
  // SendLoginLog and DeleteRank do not take one here.
  ASSERT_TRUE(Await([&] { return api.requests().size() == std::size(cases); }));
  auto requests = api.requests();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Answers may arrive in any order; find this case's request by script and values.
    auto it = std::find_if(requests.begin(), requests.end(), [&](const FakeApi::Request& r) {
      if (r.script != c.script) return false;
      for (auto& [k, v] : c.values)
        if (std::find(r.fields.begin(), r.fields.end(), std::make_pair(k, v)) == r.fields.end()) return false;
      return true;
    });
    ASSERT_NE(it, requests.end());
    std::vector<std::string> expected = c.keys;
    expected.push_back("rand");
    expected.push_back("ck");
    EXPECT_EQ(Keys(*it), expected);
    std::vector<ParamsKeyAndValue> hashed;
    // Stops one short of the end because the last field is the check value itself. For newuid.php
    // the hash covers os, dvname, lang_jp and rand, so rand must be added before the check value
    // is worked out.
    for (std::size_t i = 0; i + 1 < it->fields.size(); ++i)
      hashed.push_back({it->fields[i].first, it->fields[i].second});
    EXPECT_EQ(it->fields.back().second, WebRequestManager::HashStringForRequestParam(hashed));
    // A matched request is used up, so the two updatelbname.php cases cannot both be satisfied by
    // one request. As the counts were equal, each request ends up paired with one case.
    requests.erase(it);
  }
}

TEST_F(WebClientTest, FailuresReachTheCallbackAsNoRecord) {
  api.Answer(200, R"({"errcd": 0, "userid": "1234", "list_score": [9, 8]})");
  auto ok = Roundtrip([&](WebRequestCallback cb) { web->GetNewUserID(cb); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->userid, "1234");
  EXPECT_EQ(ok->list_score, (std::vector<int>{9, 8}));
  EXPECT_EQ(ok->userrank, 0);  // missing fields keep their defaults
  EXPECT_TRUE(ok->list_username.empty());

  // The body is a valid record, so only the status can turn this answer into a failure.
  api.Answer(500, R"({"errcd": 0, "userid": "99"})");
  EXPECT_FALSE(Roundtrip([&](WebRequestCallback cb) { web->GetRank("1", 0, 0, cb); }));
  api.Answer(200, "<html>maintenance</html>");
  EXPECT_FALSE(Roundtrip([&](WebRequestCallback cb) { web->GetRank("1", 0, 0, cb); }));
  // A refusal by the script is not a transport failure. The record arrives with its errcd, so
  // callers have to check for null first and then look at errcd.
  api.Answer(200, R"({"errcd": 3})");
  auto refused = Roundtrip([&](WebRequestCallback cb) { web->GetRank("1", 0, 0, cb); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errcd, 3);

  BuildSettings s = BuildSettings::Current();
  const RefusedPort nothingListens;
  // Changed after the scene was loaded, so the test also needs the address to be read when a
  // request is sent. With the earlier address the fake server would answer with errcd 3, and a
  // record would come back.
  s.DefaultAppSVURL = nothingListens.Url("/ap/brondel/api/");
  BuildSettings::Set(s);
  EXPECT_FALSE(Roundtrip([&](WebRequestCallback cb) { web->GetRank("1", 0, 0, cb); }));
}

TEST_F(WebClientTest, EveryRequestCarriesThePlayersSecretOnceItHasOne) {
  DataManager& data = LoadDataManager();
  // Starts without a secret whatever the loaded data held, so the first request must go out
  // without the header.
  data.UserSecret.clear();
  Roundtrip([&](WebRequestCallback cb) { web->GetNewUserID(cb); });
  data.SetAndSaveUserSecret(std::string(64, 'a'));
  // Each round trip ends before the next request starts, which fixes the arrival order and lets
  // the checks below index the requests directly.
  Roundtrip([&](WebRequestCallback cb) { web->GetRank("7", 0, 0, cb); });
  web->SendLoginLog("7", 3, 4);  // no callback, and still the secret
  ASSERT_TRUE(Await([&] { return api.requests().size() == 3; }));
  const auto sent = api.requests();
  EXPECT_EQ(sent[0].authorization, "");
  EXPECT_EQ(sent[1].authorization, "Bearer " + std::string(64, 'a'));
  EXPECT_EQ(sent[2].authorization, "Bearer " + std::string(64, 'a'));
  // The secret never travels in the form, so it is no part of the check value either.
  for (const auto& f : sent[1].fields)
    EXPECT_EQ(f.second.find(std::string(64, 'a')), std::string::npos) << f.first;
}

TEST_F(WebClientTest, ARedirectedPostIsAFailureAndTheFormStaysHome) {
  // A client that follows 307 or 308 repeats the POST with its form, while many clients turn 301
  // and 302 into a GET, so both kinds are tried.
  for (int status : {301, 302, 307, 308}) {
    api.Answer(status, R"({"errcd": 0})");
    std::optional<WebRequestData> got;
    bool called = false;
    web->RequestToWebServer(api.base() + "redirect-" + std::to_string(status), {{"diu", "7"}},
                            [&](const WebRequestData* d) {
                              called = true;
                              if (d) got = *d;
                            });
    ASSERT_TRUE(Await([&] { return called; })) << status;
    // Both the redirect's own body and the one at /moved are valid records, so either accepting
    // the 3xx answer or following it successfully would fill this in.
    EXPECT_FALSE(got) << status;
  }
  // Catches a client that reports failure but has already sent the form on to the new address.
  EXPECT_EQ(api.movedPosts.load(), 0);
}

TEST_F(WebClientTest, WithoutAPlatformTheFailureStillArrivesOnALaterFrame) {
  platform.reset();
  // gotRecord starts as true, so the last check passes only if the callback really ran and was
  // handed null.
  bool called = false, gotRecord = true;
  web->GetRank("7", 0, 0, [&](const WebRequestData* d) {
    called = true;
    gotRecord = d != nullptr;
  });
  EXPECT_FALSE(called);  // never inside the call that sent it
  EXPECT_TRUE(FramesUntil([&] { return called; }, 3));
  EXPECT_FALSE(gotRecord);
  StartPlatform();
}

TEST_F(WebClientTest, ASlowServerTimesOutAfterSixSeconds) {
  // Puts the HTTP timeouts on the manual clock, so the six seconds pass by stepping frames and the
  // result does not depend on the machine's speed.
  platform->http.SetClock(engine.clock());
  api.http().HoldAnswers();
  bool called = false, gotRecord = true;
  web->GetRank("1", 0, 0, [&](const WebRequestData* d) {
    called = true;
    gotRecord = d != nullptr;
  });
  // The request goes out with the clock standing: only its jobs step, no frame.
  for (int i = 0; i < 5000 && api.http().waiting() == 0; ++i) {
    engine.jobs().StepAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(api.http().waiting(), 1);
  // Frames of 1/30 s on the manual clock: the answer is still awaited at 5.9 s, given up at 6.
  Frames(177);
  // 177 frames of 1/30 s make 5.9 s. The four frames allowed next reach 181 frames, or about 6.03
  // s, so the timeout has to fall between those two points.
  EXPECT_FALSE(called);
  EXPECT_TRUE(FramesUntil([&] { return called; }, 4));
  EXPECT_FALSE(gotRecord);
  // Lets the held handler finish, so no worker is still waiting when the fixture takes the server
  // down.
  api.http().ReleaseAnswers();
}

TEST_F(WebClientTest, AnAnswerForADestroyedOwnerIsDropped) {
  struct Owner : engine::Component {};
  auto& owner = engine::ActiveScene()->CreateObject("Dialog").AddComponent<Owner>();
  int calls = 0;
  // BindToLife ties the callback to the owner component, so the manager can complete the request
  // normally without reaching an object that is gone.
  web->GetRank("1", 0, 0,
               engine::BindToLife<const WebRequestData*>(owner, [&](const WebRequestData*) { ++calls; }));
  engine::Destroy(owner.gameObject());
  // Until the answer is in and its job done: that is when the callback would have run.
  ASSERT_TRUE(Await([&] { return !api.requests().empty() && engine.jobs().Count() == 0; }));
  EXPECT_EQ(calls, 0);
}

TEST_F(WebClientTest, ConfigurationDownloadedOnceForTwoRequests) {
  config->Awake();  // the address follows the settings of this test
  // The two callbacks add different amounts so that the total tells which ran: 10 means only the
  // second, 1 only the first and 11 both.
  int callbacks = 0;
  api.http().HoldAnswers();
  config->ConnectConfigFile([&] { ++callbacks; });
  ASSERT_TRUE(Await([&] { return api.http().waiting() == 1; }));
  config->ConnectConfigFile([&] { callbacks += 10; });  // replaces the first callback
  api.http().ReleaseAnswers();
  ASSERT_TRUE(Await([&] { return !config->Loading; }));
  EXPECT_EQ(api.configFetches.load(), 1);
  EXPECT_EQ(callbacks, 10);
  EXPECT_TRUE(config->Loaded);
  EXPECT_FALSE(config->Error);
  EXPECT_EQ(config->AdInsteNetworkIDs, (std::vector<int>{9, 6}));
  EXPECT_EQ(config->AdBannerNetworkIDs, (std::vector<int>{6, 7}));  // missing: the default stays
  EXPECT_EQ(config->GetShareText(), "Play Brondel!");
}

TEST_F(WebClientTest, ConfigurationParsing) {
  // The pair holds the Japanese order first and the order for other languages second; a single
  // element serves both. The list given to the parser starts as 1, 2 in every case.
  struct Order {
    std::vector<std::string> pair;
    bool jp;
    std::vector<int> expected;
  };
  const Order orders[] = {
      {{"7,x,6"}, false, {7, 6}},
      {{""}, false, {}},
      {{"none"}, false, {}},
      {{}, false, {1, 2}},
      {{" 9 , +6,-1"}, true, {9, 6, -1}},
      {{"6", "7,9"}, true, {6}},
      {{"6", "7,9"}, false, {7, 9}},
  };
  for (const Order& o : orders) {
    // A non-empty start separates two outcomes: an empty pair leaves the list at 1, 2, while an
    // empty text or "none" clears it. Within an order, spaces and a plus sign are accepted and a
    // piece that is no number is skipped, so "7,x,6" gives 7, 6.
    std::vector<int> list{1, 2};
    WebConfig::ParseNetworkOrder(o.pair, o.jp, list);
    EXPECT_EQ(list, o.expected);
  }

  ASSERT_TRUE(config->ApplyConfigText(R"({
    "myadSignBoardEN": ["a.png|https://a", "b.png|x|y", "c.png"],
    "myadVideoURLEN": ["v0.mp4", "v1.mp4", "v2.mp4"], "myadJumpURLEN": ["j0", "j1", "j2"],
    "myadVideoURLJP": ["jv.mp4"], "myadJumpURLJP": ["jj", "extra"],
    "intervalSecInste": [120, 90], "rewardGiftTimeMin": [45]})"));
  // Only an entry with exactly one bar is kept. "b.png|x|y" has three parts and "c.png" has one,
  // so both are dropped, and the random choice below has a single candidate.
  EXPECT_EQ(config->listMyAdSignBoardURL, std::vector<std::string>{"a.png"});
  EXPECT_EQ(config->GetMyadSignBoardAtRandom(), (std::pair<std::string, std::string>{"a.png", "https://a"}));
  std::string jump = "stale";
  EXPECT_EQ(config->GetMyAdVideoURL(1, jump), "v1.mp4");
  EXPECT_EQ(jump, "j1");
  // Index 5 lies beyond the three videos. The jump address must be cleared as well, or the caller
  // would keep j1 from the previous call.
  EXPECT_EQ(config->GetMyAdVideoURL(5, jump), "");
  EXPECT_EQ(jump, "");
  EXPECT_EQ(config->GetIntervalSecInste(), 90);   // a French or English device takes the second
  EXPECT_EQ(config->GetRewardGiftTimeMin(), 45);  // a one-element pair holds for everyone
  EXPECT_EQ(config->BannerReloadSec, 0);
  // The language is changed without applying the text again, so both halves of a pair must be kept
  // and the choice made at each query.
  platform->device.SetLanguage(engine::SystemLanguage::Japanese);
  EXPECT_EQ(config->GetIntervalSecInste(), 120);
  EXPECT_EQ(config->GetMyAdVideoURL(0, jump), "");  // video and jump lists differ in length
  EXPECT_FALSE(config->ApplyConfigText("not json"));
}

TEST_F(WebClientTest, AReplayGoesBesideTheScriptsAndIsSentAgainWithTheBackoffUntilTaken) {
  ReplayRecord record;
  record.build = "test";
  record.userId = "42";
  record.screenWidth = 540;
  record.screenHeight = 960;
  record.segments.push_back({"Stage1", {}, {}, {33'333'333, 33'333'333}, {}});
  record.outcome.score = 1200;
  // Requests the game has sent (the server sees them a little later).
  const int before = web->requestCount();
  auto sent = [&] { return static_cast<std::size_t>(web->requestCount() - before); };
  // Real time passes on the manual clock only: a frame is 1/30 s whatever the transfer takes.
  auto framesUntil = [&](std::size_t requests, int limit) {
    for (int frame = 0; frame < limit; ++frame) {
      if (sent() >= requests) return frame;
      engine.StepFrame();
    }
    return -1;
  };
  api.Answer(200, R"({"errcd": 10})");  // the queue is full
  uploader->Send("42", record);
  // The delay grows once the refusal has been handled, and it already holds the wait after the one
  // now running. Stopping here starts the frame count below at the beginning of the 3 s wait.
  ASSERT_TRUE(Await([&] { return uploader->retryDelay() > ReplayUploader::FirstRetrySeconds; }));
  const FakeApi::Request first = api.requests().at(0);
  EXPECT_EQ(first.script, "v2/replay");
  EXPECT_EQ(Keys(first), (std::vector<std::string>{"diu", "replay", "rand", "ck"}));
  std::vector<ParamsKeyAndValue> params;
  for (std::size_t i = 0; i + 1 < first.fields.size(); ++i) params.push_back({first.fields[i].first, first.fields[i].second});
  EXPECT_EQ(first.fields.back().second, WebRequestManager::HashStringForRequestParam(params));
  // Undoes the packing in reverse order: Base64Url text to bytes, inflate, then decode. Comparing
  // with the original record shows that its contents survive the whole trip.
  const auto stream = engine::Base64UrlDecode(first.fields[1].second);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(DecodeReplay(engine::Inflate(*stream, 1 << 20).value_or("")), record);
  EXPECT_EQ(WebRequestManager::ReplayAddress("https://game.example.org/ap/brondel/api/"),
            "https://game.example.org/ap/brondel/v2/replay");

  // 3 s, then 6 s between the tries; a refusal for good drops the record, an answer takes it.
  const int firstWait = framesUntil(2, 200);
  // 3 s at 30 frames a second is 90 frames, with five either way for the frames around the
  // transfer.
  EXPECT_GE(firstWait, 85);
  EXPECT_LE(firstWait, 95);
  // Waits for the second refusal to be handled before the answer changes; otherwise the second try
  // could be given the success meant for the third.
  ASSERT_TRUE(Await([&] { return uploader->retryDelay() > 6.0; }));
  api.Answer(200, R"({"errcd": 0, "val": 7})");
  const int secondWait = framesUntil(3, 400);
  // The 6 s wait is 180 frames, with the same margin of five.
  EXPECT_GE(secondWait, 175);
  EXPECT_LE(secondWait, 185);
  ASSERT_TRUE(Await([&] { return uploader->uploaded() == 1; }));
  EXPECT_EQ(uploader->waiting(), 0u);
  // Success puts the delay back to its first value, so the next record does not inherit the longer
  // waits.
  EXPECT_EQ(uploader->retryDelay(), ReplayUploader::FirstRetrySeconds);

  api.Answer(200, R"({"errcd": 3})");
  uploader->Send("42", record);
  // The queue must empty while the uploaded count stays at 1, which is how a dropped record
  // differs from one the server took.
  ASSERT_TRUE(Await([&] { return api.requests().size() == 4 && uploader->waiting() == 0; }));
  // 400 frames are about 13.3 s, well past the first retry delay of 3 s, so a retry that was still
  // scheduled would show up as a fifth request.
  EXPECT_EQ(framesUntil(5, 400), -1) << "a refused record is not sent again";
  EXPECT_EQ(uploader->uploaded(), 1);
}
