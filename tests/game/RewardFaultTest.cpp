// Every way the game pays for a rewarded video, over the faults real ad SDKs have: callbacks
// twice, the reward after the close or seconds late (after the screen has gone), loads that
// never answer. A video watched to its end pays exactly once; one skipped or broken off pays
// nothing; and afterwards nothing waits for an answer that will not come.
#include "AdsFixture.h"
#include "My/Scenes/PauseResultPanels.h"
#include "My/Script/Controller/ResultHoops.h"
#include "My/Script/Controller/TitleController.h"
#include "My/Script/Manager/LogManager.h"

namespace {

enum class Path { CourseExtraOffer, HoopsExtraOffer, TimeGift };
enum class Outcome { Watched, Skipped, BrokenOff };

struct Fault {
  const char* name;
  const char* json;  // the rewarded format's faults, as the ads simulation file writes them
  bool leavesTheScreen = false;
  bool noVideo = false;
};

const Fault kFaults[] = {
    {"none", ""},
    {"twice", R"("duplicateCallbacks": true)"},
    {"rewardAfterClose", R"("rewardAfterClose": true)"},
    {"rewardAfterCloseTwice", R"("rewardAfterClose": true, "duplicateCallbacks": true)"},
    {"late", R"("lateRewardSeconds": 1.5)"},
    {"lateAfterSceneChange", R"("lateRewardSeconds": 1.5)", true},
    {"loadNeverAnswers", R"("loadNeverAnswers": true)", false, true},
};

struct Case {
  Path path;
  char network;  // 'A', 'B', 'C'
  Fault fault;
  Outcome outcome;
};

std::string Name(const Case& c) {
  const char* path = c.path == Path::CourseExtraOffer  ? "CourseExtraOffer"
                     : c.path == Path::HoopsExtraOffer ? "HoopsExtraOffer"
                                                       : "TimeGift";
  const char* outcome = c.outcome == Outcome::Watched ? "Watched" : c.outcome == Outcome::Skipped ? "Skipped" : "BrokenOff";
  return std::string(path) + "_" + c.network + "_" + c.fault.name + "_" + outcome;
}

std::vector<Case> Matrix() {
  std::vector<Case> cases;
  for (Path path : {Path::CourseExtraOffer, Path::HoopsExtraOffer, Path::TimeGift})
    for (char network : {'A', 'B', 'C'})
      for (const Fault& fault : kFaults)
        for (Outcome outcome : {Outcome::Watched, Outcome::Skipped, Outcome::BrokenOff})
          if (!fault.noVideo || outcome == Outcome::Watched) cases.push_back({path, network, fault, outcome});
  return cases;
}

class RewardFaultTest : public AdsTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    std::string faults = c.fault.json;
    if (c.outcome == Outcome::BrokenOff) faults += std::string(faults.empty() ? "" : ", ") + R"("completes": false)";
    auto rewarded = [&](char n) {
      return n == c.network ? R"({"latency": 0.1)" + std::string(faults.empty() ? "" : ", ") + faults + "}"
                            : std::string(R"({"fill": "no"})");
    };
    const std::string json = R"({"rewardedWatchSeconds": 2, "networks": {
        "A": {"initLatency": 0.1, "banner": {"latency": 0.1}, "rewarded": )" +
                             rewarded('A') + R"(},
        "B": {"initLatency": 0.1, "rewarded": )" + rewarded('B') + R"(},
        "C": {"initLatency": 0.1, "rewarded": )" + rewarded('C') + R"(}}})";
    std::string error;
    auto settings = engine::sdk::SdkSettings::Parse(json, error);
    ASSERT_TRUE(settings) << error << "\n" << json;
    sdks->Configure(*settings);
    const char* order = c.network == 'A' ? "6" : c.network == 'B' ? "7" : "9";
    BootWithNetworks(std::string(R"({"adOrderRewardV41": [")") + order + R"("]})");
    engine.scenes().Register("GiftTitle", [this](engine::Scene& s) {
      title = &s.CreateObject("TitleController").AddComponent<TitleController>();
    });
    engine.scenes().Register("HoopsResult", [this](engine::Scene& s) {
      hoopsResult = &BuildResultHoopsPanel(ui::Canvas(s, "StageCanvas", 5));
    });
  }

  // Starts the path's video; the paying amount of tickets.
  int Claim() {
    switch (GetParam().path) {
      case Path::CourseExtraOffer:
        LoadStage();
        result->numOfBonusTickets = 5;
        result->OnClickRankBonusTicketsClaim();
        return 5;
      case Path::HoopsExtraOffer:
        engine.scenes().LoadScene("HoopsResult");
        Frames(1);
        hoopsResult->numOfBonusTickets = 4;
        hoopsResult->OnClickRankBonusTicketsClaim();
        return 4;
      case Path::TimeGift:
        engine.scenes().LoadScene("GiftTitle");
        Frames(1);
        title->ClaimGift();
        return TitleController::GiftTickets;
    }
    return 0;
  }

  TitleController* title = nullptr;
  ResultHoops* hoopsResult = nullptr;
};

TEST_P(RewardFaultTest, AWatchedVideoPaysExactlyOnceAndNothingElsePays) {
  const Case& c = GetParam();
  data->numOfTicketFree = 10;
  ads->LoadReward();
  RunRealSeconds(0.3);
  ASSERT_EQ(ads->IsRewardAdsReady(), !c.fault.noVideo);
  const int rectsBefore = ads->showRectCalls();
  const int pays = Claim();
  RunRealSeconds(0.3);  // past the music's fade
  if (!c.fault.noVideo) {
    ASSERT_TRUE(ads->ShowingNow());
    ASSERT_EQ(ads->ShowingNow()->slot, "rewarded");
    ASSERT_EQ(ads->ShowingNow()->network, std::string(1, c.network));
    switch (c.outcome) {
      case Outcome::Watched:
        RunRealSeconds(2.2);
        ASSERT_TRUE(Press("OnClickAdClose"));
        break;
      case Outcome::Skipped:
        ASSERT_TRUE(Press("OnClickAdSkip"));
        break;
      case Outcome::BrokenOff:
        RunRealSeconds(2.2);  // the video stops at its end and leaves by itself
        break;
    }
  }
  if (c.fault.leavesTheScreen) {
    const char* screen = c.path == Path::CourseExtraOffer  ? "Stage"
                         : c.path == Path::HoopsExtraOffer ? "HoopsResult"
                                                           : "GiftTitle";
    ASSERT_TRUE(engine.scenes().UnloadSceneAsync(screen));
    Frames(3);
    ASSERT_EQ(engine.scenes().GetSceneByName(screen), nullptr);
  }
  RunRealSeconds(1.5 + AdsManager::RewardGraceSeconds + 0.5);
  const bool paid = c.outcome == Outcome::Watched && !c.fault.noVideo;
  EXPECT_EQ(data->numOfTicketFree, 10 + (paid ? pays : 0));
  RunRealSeconds(3.0);
  EXPECT_EQ(data->numOfTicketFree, 10 + (paid ? pays : 0)) << "paid again later";

  // Nothing is left waiting: no ad on screen, no video still owed an answer, and a result
  // screen went on to its end-of-game ad.
  EXPECT_FALSE(sdks->overlay().fullScreenShowing());
  EXPECT_FALSE(ads->isRewardShowPending());
  if (c.path != Path::TimeGift && !c.fault.leavesTheScreen) EXPECT_GT(ads->showRectCalls(), rectsBefore);
}

INSTANTIATE_TEST_SUITE_P(Matrix, RewardFaultTest, ::testing::ValuesIn(Matrix()),
                         [](const ::testing::TestParamInfo<Case>& info) { return Name(info.param); });

}  // namespace
