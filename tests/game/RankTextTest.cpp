/*
 * Runs the code that shows a player's rank in a text, and the startup copy of a packaged file,
 * against a real HTTP server on loopback. The test thread sets answers, steps frames and reads
 * counters while handlers run on the server's threads, so what they share sits behind one mutex.
 * Start opens the managers' scene and then a screen with one text, and the rank tests need it
 * before they use the manager instances. They then issue a request, step frames until its result
 * shows, and check the text, the data manager and what the server received.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/StartupInitializer/StartupInitializer.h"
#include "RecordsFixture.h"
#include "engine/platform/Files.h"
#include "engine/ui/Text.h"
#include "tests/common/FakeHttpServer.h"

namespace fs = std::filesystem;

namespace {
// The game server's rank scripts and a packaged-file host on loopback. The overall rank answer
// can be held back until the test releases it, so the spinner can be watched.
class LoopbackServer {
 public:
  LoopbackServer() {
    httplib::Server& routes = server_.routes();
    routes.Post("/ap/brondel/api/getrank.php", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock covers only the bookkeeping and is dropped before WaitWhileHeld. Kept through
        // the wait, it would block rankRequests() on the test thread, which polls that count
        // before it releases the answer.
        std::lock_guard lock(mutex_);
        lastRankForm_ = "diu=" + req.get_param_value("diu") + " course=" + req.get_param_value("course") +
                        " stage=" + req.get_param_value("stage");
        ++rankRequests_;
      }
      server_.WaitWhileHeld();
      // Status and body are read after the wait, so a SetRankAnswer made while the request is held
      // still decides this answer.
      std::lock_guard lock(mutex_);
      Answer(rankStatus_, rankBody_, res);
    });
    routes.Post("/ap/brondel/api/getrankhoop9.php",
                [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard lock(mutex_);
                  lastHoopsDiu_ = req.get_param_value("diu");
                  ++hoopsRequests_;
                  Answer(200, hoopsBody_, res);
                });
    // httplib takes the first route that matches, so the two rank scripts must be registered
    // before this pattern, which would match them too.
    routes.Post(R"(/ap/brondel/api/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"errcd":0})", "application/json");
    });
    routes.Get("/pkg/ldata", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      if (packaged_.empty()) {
        res.status = 404;
        return;
      }
      res.set_content(packaged_, "application/octet-stream");
    });
    server_.Start();
  }
  // The handlers capture this, so the server stops before the mutex and strings they use are
  // destroyed.
  ~LoopbackServer() { server_.Stop(); }

  std::string base() const { return server_.Url(); }
  void HoldRank() { server_.HoldAnswers(); }
  void ReleaseRank() { server_.ReleaseAnswers(); }
  void SetRankAnswer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    rankStatus_ = status;
    rankBody_ = std::move(body);
  }
  void SetHoopsAnswer(std::string body) {
    std::lock_guard lock(mutex_);
    hoopsBody_ = std::move(body);
  }
  void SetPackaged(std::string bytes) {
    std::lock_guard lock(mutex_);
    packaged_ = std::move(bytes);
  }
  int rankRequests() {
    std::lock_guard lock(mutex_);
    return rankRequests_;
  }
  int hoopsRequests() {
    std::lock_guard lock(mutex_);
    return hoopsRequests_;
  }
  std::string lastRankForm() {
    std::lock_guard lock(mutex_);
    return lastRankForm_;
  }
  std::string lastHoopsDiu() {
    std::lock_guard lock(mutex_);
    return lastHoopsDiu_;
  }

 private:
  static void Answer(int status, const std::string& body, httplib::Response& res) {
    res.status = status;
    res.set_content(body, "application/json");
  }

  std::mutex mutex_;
  int rankStatus_ = 200;
  std::string rankBody_ = R"({"errcd":0,"userrank":1234})";
  std::string hoopsBody_ = R"({"errcd":0,"userrank":56})";
  std::string packaged_;
  int rankRequests_ = 0, hoopsRequests_ = 0;
  std::string lastRankForm_, lastHoopsDiu_;
  test::FakeHttpServer server_;
};

class RankTextTest : public RecordsTest {
 protected:
  // The server member is already started when this body runs, so base() has an address to give.
  RankTextTest() {
    BuildSettings s = BuildSettings::Current();
    s.DefaultAppSVURL = server.base() + "/ap/brondel/api/";
    BuildSettings::Set(s);
  }
  // This body runs before the members are destroyed, so pending requests are cancelled while the
  // server still exists.
  ~RankTextTest() override { engine.jobs().CancelAll(); }

  // The base scene's managers, with the player's id, and a screen holding one text.
  void Start(const std::string& userId) {
    // Stored before the base scene loads, because the managers created there take the id from the
    // preferences; the first test sees it arrive as diu=4711.
    prefs().SetString("UserID", userId);
    engine.scenes().Register("Base", [](engine::Scene& s) {
      auto& app = s.CreateObject("AppManager");
      app.AddComponent<WebRequestManager>();
      app.AddComponent<AppManager>();
      auto& data = s.CreateObject("DataManager");
      data.AddComponent<LogManager>();
      data.AddComponent<DataManager>();
    });
    engine.scenes().Register("Title", [](engine::Scene&) {});
    engine.scenes().Register("Screen", [this](engine::Scene& s) {
      text = &s.CreateObject("RankText").AddComponent<engine::Text>();
    });
    engine.scenes().LoadScene("Base");
    Frames(1);  // scenes that open together with the base scene are cleared at its start
    engine.scenes().LoadScene("Screen");
    Frames(1);
  }
  // Three blanks count as a frame but an empty string does not. A wait for !IsSpinner would
  // therefore end at once on a text that is still empty, so start one only after a frame has been
  // seen.
  bool IsSpinner(const std::string& s) const {
    for (const char* frame : {".  ", ".. ", "...", " ..", "  .", "   "})
      if (s == frame) return true;
    return false;
  }

  LoopbackServer server;
  engine::Text* text = nullptr;
};
}  // namespace

TEST_F(RankTextTest, OverallPositionSpinsUntilTheAnswerArrives) {
  Start("4711");
  server.HoldRank();
  AppManager::Instance()->SetTotalRankText(*text, *text);
  EXPECT_EQ(text->text, "");
  ASSERT_TRUE(FramesUntilAnswered([&] { return server.rankRequests() == 1; }));
  EXPECT_EQ(server.lastRankForm(), "diu=4711 course=0 stage=0");  // the overall ranking
  EXPECT_EQ(DataManager::Instance()->rankingRank, -1);

  // The spinner runs through its frames in order, one every 0.05 s of game time.
  std::vector<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    if (seen.empty() || seen.back() != text->text) seen.push_back(text->text);
    engine.StepFrame();
  }
  // Seven entries are one more than the cycle has frames, so the step from the last frame back to
  // the first is covered.
  ASSERT_GE(seen.size(), 7u);
  const std::vector<std::string> cycle{".  ", ".. ", "...", " ..", "  .", "   "};
  // Sampling can begin anywhere in the cycle, so the comparison starts from the first frame seen.
  // If that is "..." at index 2, seen[4] must equal cycle[(2 + 4) % 6], which is ".  " again.
  const auto first = std::find(cycle.begin(), cycle.end(), seen[0]);
  ASSERT_NE(first, cycle.end()) << seen[0];
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], cycle[(first - cycle.begin() + i) % cycle.size()]) << i;

  server.ReleaseRank();
  ASSERT_TRUE(FramesUntilAnswered([&] { return !IsSpinner(text->text); }));
  EXPECT_EQ(text->text, "1,234");
  EXPECT_EQ(DataManager::Instance()->rankingRank, 1234);
}

TEST_F(RankTextTest, HoopsPositionInJapanese) {
  platform->device.SetLanguage(engine::SystemLanguage::Japanese);
  Start("4711");
  server.SetHoopsAnswer(R"({"errcd":0,"userrank":12056})");
  AppManager::Instance()->SetHoopsRankText(*text, *text);
  engine.StepFrame();
  EXPECT_NE(DataManager::Instance()->rankingRankHoops, -1);  // it waits a second frame
  ASSERT_TRUE(FramesUntilAnswered([&] { return text->text == "12,056 位"; })) << text->text;
  EXPECT_EQ(server.hoopsRequests(), 1);
  EXPECT_EQ(server.lastHoopsDiu(), "4711");
  EXPECT_EQ(server.rankRequests(), 0);
}

TEST_F(RankTextTest, NoPositionShowsDashes) {
  struct Case {
    const char* userId;
    int status;
    const char* body;
    int requests;
  };
  // A position needs status 200, errcd 0 and a userrank above zero. The rows with an id break one
  // condition each: the 500 row carries a body that would otherwise give position 5.
  const Case cases[] = {
      {"", 200, R"({"errcd":0,"userrank":5})", 0},  // no id yet: nothing is asked
      {"9", 200, R"({"errcd":3,"userrank":5})", 1},
      {"9", 500, R"({"errcd":0,"userrank":5})", 1},
      {"9", 200, "not json", 1},
      {"9", 200, R"({"errcd":0,"userrank":0})", 1},
      {"9", 200, R"({"errcd":0,"userrank":-1})", 1},  // would read as "still asking"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.userId) + " " + c.body);
    server.SetRankAnswer(c.status, c.body);
    // The server's counter runs on through all cases, so each case compares the increase, not the
    // total.
    const int before = server.rankRequests();
    // text is null only until the first case has loaded the scenes. Later cases reuse them and
    // change the id through SetUserID.
    if (!text) Start(c.userId);
    DataManager::Instance()->SetUserID(c.userId);
    AppManager::Instance()->SetTotalRankText(*text, *text);
    ASSERT_TRUE(FramesUntilAnswered([&] { return text->text == "---"; })) << text->text;
    EXPECT_EQ(server.rankRequests() - before, c.requests);
    EXPECT_EQ(DataManager::Instance()->rankingRank, 0);
  }
}

TEST_F(RankTextTest, ASequenceEndsWithItsOwner) {
  Start("4711");
  server.HoldRank();
  AppManager::Instance()->SetTotalRankText(*text, *text);
  // The request must have reached the server before the screen goes, or the test would not cover
  // an answer arriving after its text is destroyed.
  ASSERT_TRUE(FramesUntilAnswered([&] { return server.rankRequests() == 1; }));
  engine.scenes().UnloadSceneAsync("Screen");
  Frames(2);
  text = nullptr;
  server.ReleaseRank();
  // The answer still reaches the data manager; nothing touches the destroyed text.
  ASSERT_TRUE(FramesUntilAnswered([&] { return DataManager::Instance()->rankingRank == 1234; }));
}

TEST_F(RankTextTest, StartupFetchesAPackagedLogFromAnAddress) {
  const char* built = std::getenv("BRONDEL_ASSET_DIR");
  ASSERT_NE(built, nullptr);
  const auto bytes = engine::Files::ReadBytes(engine::Files::Join(built, "ldata"));
  ASSERT_TRUE(bytes.has_value());
  const std::string packaged(bytes->begin(), bytes->end());
  const std::string target = dir + "/ldata";

  struct Case {
    bool served;
    bool addressed;
    bool present;
    bool copied;
  };
  // Only the first case copies: the file is served, the assets folder is an address, and no local
  // file exists. The second gets a 404, the third has a plain folder as its assets, and the fourth
  // must leave the existing file as it is.
  for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false},
                        Case{true, false, false, false}, Case{true, true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.served) + std::to_string(c.addressed) + std::to_string(c.present));
    fs::remove(target);
    if (c.present) engine::Files::WriteText(target, "kept");
    server.SetPackaged(c.served ? packaged : "");
    platform->folders.SetAssets(c.addressed ? server.base() + "/pkg" : dir + "/assets");
    // The flag is still true from the case before; without this reset the wait below would end at
    // once.
    StartupInitializer::IsInitialized = false;
    StartupInitializer::Initialize();
    ASSERT_TRUE(FramesUntilAnswered([] { return StartupInitializer::IsInitialized; }));
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("StartupInitializer"), nullptr);
    if (c.copied) {
      // A missing file reads as an empty string here, so it shows up as a mismatch with the
      // packaged bytes.
      EXPECT_EQ(engine::Files::ReadText(target).value_or(""), packaged);
    } else if (c.present) {
      EXPECT_EQ(engine::Files::ReadText(target).value_or(""), "kept");
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
  }
}
