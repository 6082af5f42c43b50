// The maker's own promotion: video slots and the sign board, their cache, downloads and taps,
// against media the real server serves.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DialogHarness.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/MyAdVideoManager.h"
#include "My/Script/Manager/PromotionCache.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Objects/SignBoardMyAd.h"
#include "My/Script/UiKit/MyAdVideoSlot.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VideoPlayback.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. Two missing files would therefore compare
// equal, so one side of a comparison should be a file known to have content.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The configuration names its promotion media; each test says which.
class Promotion : public DialogTest {
 protected:
  // A derived fixture fills its lists first and calls this last, because the configuration is
  // written out from them here. The copies do not overwrite, so the served folder has to be new
  // for each test.
  void ServeFiles() override {
    fs::create_directories(serverFiles + "/media/video");
    fs::create_directories(serverFiles + "/media/signboard");
    fs::copy_file(std::string(BRONDEL_SERVER_MEDIA) + "/video/brondel_promo.mp4",
                  serverFiles + "/media/video/brondel_promo.mp4");
    fs::copy_file(std::string(BRONDEL_SERVER_MEDIA) + "/signboard/brondel_signboard.png",
                  serverFiles + "/media/signboard/brondel_signboard.png");
    // Both broken files download normally and fail only when decoded, which sets them apart from
    // addresses that cannot be reached.
    WriteServed("media/video/broken.mp4", "this is no video at all");
    WriteServed("media/signboard/broken.png", "nor is this a picture");
    nlohmann::json config = {
        {"myadVideoURLEN", videos}, {"myadJumpURLEN", jumps}, {"myadSignBoardEN", boards}};
    // Both names get the same text, so it makes no difference which of them the game asks for.
    for (const char* name : {"config/1301.txt", "config/1301A.txt"}) WriteServed(name, config.dump());
  }
  // Files under media in the served folder are reached below /ap/media, so this path matches the
  // ones written in ServeFiles.
  std::string Media(const std::string& path) const { return host + "/ap/media/" + path; }
  // Before the game starts: a file already in the video cache.
  void Cache(const std::string& folder, const std::string& name, const std::string& from) {
    // Puts the file where a download would have left it. Call it before loading the slot that
    // should find it there.
    const std::string dir = game->platform().folders.temporaryCache() + "/" + folder;
    fs::create_directories(dir);
    fs::copy_file(from, dir + "/" + name, fs::copy_options::overwrite_existing);
  }
  // The slots and the board take their addresses from the configuration, so the tests wait for
  // this before loading one.
  bool ConfigLoaded() {
    return UntilAnswered([] { return AppManager::Instance()->WebConfig()->Loaded; });
  }
  // A slot of its own over the title, as a screen that carries one lays it out.
  // A scene of its own built by `build`, loaded at once.
  template <class F>
  void LoadOwnScene(F build) {
    // A fresh number for each scene, Own0 and then Own1, keeps one builder from replacing another.
    // The scenes stay loaded side by side, so a test can hold several slots at once.
    const std::string name = "Own" + std::to_string(ownScenes++);
    game->engine().scenes().Register(name, std::move(build));
    game->engine().scenes().LoadScene(name);
  }
  // A slot of its own over the title, as a screen that carries one lays it out.
  MyAdVideoManager& Slot(bool forTovrinWall, int index) {
    // The builder writes to this local by reference. It must therefore run before LoadScene
    // returns, and the scene must not be loaded a second time later on.
    MyAdVideoManager* slot = nullptr;
    LoadOwnScene([&](engine::Scene& scene) {
      engine::GameObject& canvas = ui::Canvas(scene, "SlotCanvas", 60);
      slot = &ui::MyAdVideoSlot(canvas, "Slot", ui::Layout::At({0.5f, 0.5f}, {0, 200}, {800, 800}),
                                forTovrinWall, index);
    });
    return *slot;
  }
  bool Playing(const MyAdVideoManager& slot) {
    // The state is a C string; wrapping it compares the text and not the pointer.
    return UntilAnswered([&slot] { return std::string(slot.state()) == "playing"; });
  }

  // Videos and jumps belong together by index: the entry at 2 in one goes with the entry at 2 in
  // the other. A board entry holds its image address and its jump in one string.
  std::vector<std::string> videos, jumps, boards;
  int ownScenes = 0;
  RefusedPort nowhere;
};

class VideoSlots : public Promotion {
 protected:
  void ServeFiles() override {
    // The entries in order are a good video, the same file name on a server that does not answer,
    // a file that is no video, and a name that can be had nowhere. Tests pick a case by its index.
    videos = {Media("video/brondel_promo.mp4"), nowhere.Url("/elsewhere/brondel_promo.mp4"),
              Media("video/broken.mp4"), nowhere.Url("/elsewhere/missing.mp4")};
    jumps = {"https://maker.invalid/work/", "hoop9", "", ""};
    Promotion::ServeFiles();
  }
  void SetUp() override {
    Promotion::SetUp();
    // A jump that is only a name, such as hoop9, opens the store: the details address, then the
    // package prefix, then the name. A full address is opened as it stands.
    BuildSettings s = BuildSettings::Current();
    s.URLStoreAndroidDetails = "https://store.invalid/details?id=";
    s.MyAppPackagePrefix = "invalid.maker.";
    BuildSettings::Set(s);
  }
};

TEST_F(VideoSlots, TheMakerDialogFetchesEachVideoOnceAndPlaysItAspectFitted) {
  ASSERT_TRUE(OpenDialog("DialogTovrinWall"));
  auto all = engine::FindObjectsOfType<MyAdVideoManager>();
  ASSERT_EQ(all.size(), 2u);
  // The search promises no order, so the two slots are told apart by their index in the
  // configuration.
  MyAdVideoManager& first = all[0]->indexOfAd == 0 ? *all[0] : *all[1];
  MyAdVideoManager& second = all[0]->indexOfAd == 0 ? *all[1] : *all[0];
  ASSERT_TRUE(Playing(first));
  const std::string cached = game->platform().folders.temporaryCache() + "/MyAdVideo/brondel_promo.mp4";
  EXPECT_EQ(first.file(), cached);
  // Compares content, so a download cut short would be noticed although its name is right.
  EXPECT_EQ(ReadFile(cached), ReadFile(serverFiles + "/media/video/brondel_promo.mp4"));
  EXPECT_TRUE(first.rectTfVideoArea->gameObject().activeSelf());
  EXPECT_FALSE(first.objSpinner->activeSelf());
  // 480×270 into 860×484: the width decides.
  const glm::vec2 size = first.rawImage->GetComponent<engine::RectTransform>()->sizeDelta;
  EXPECT_NEAR(size.x, 860.0f, 0.5f);
  // The smaller scale wins: 860 / 480 is about 1.792 and 484 / 270 about 1.793. The width is
  // filled and the height becomes 483.75, just inside the 484.
  EXPECT_NEAR(size.y, 860.0f * 270 / 480, 0.5f);
  EXPECT_EQ(first.rawImage->texture, first.videoPlayer->texture());

  // The second address names the same file on a server that is not there: it shares the cache
  // file the first one fetched.
  ASSERT_TRUE(Playing(second));
  // The cache goes by the file name alone, not by the server. Two different videos under one name
  // would share a cache file as well.
  EXPECT_EQ(second.file(), cached);

  ASSERT_TRUE(game->Tap("OnClickMyAdVideo0"));
  // The second slot's jump is the bare name, so this tap has to produce the store address built
  // from the settings.
  ASSERT_TRUE(game->Tap("OnClickMyAdVideo1"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.invalid/work/",
                                              "https://store.invalid/details?id=invalid.maker.hoop9"}));
}

TEST_F(VideoSlots, AVideoThatDoesNotDecodeOrNeverArrivesStaysHidden) {
  ASSERT_TRUE(ConfigLoaded());
  MyAdVideoManager& broken = Slot(true, 2);
  MyAdVideoManager& missing = Slot(true, 3);
  // There are four entries, so index 9 has nothing to load. Its state stays none, which differs
  // from failed, where a video was tried.
  MyAdVideoManager& beyond = Slot(true, 9);  // no such entry
  ASSERT_TRUE(UntilAnswered([&] { return std::string(broken.state()) == "failed"; })) << broken.state();
  EXPECT_FALSE(broken.rectTfVideoArea->gameObject().activeSelf());
  // The spinner must stop on failure too, or the slot would look as if it were still loading.
  EXPECT_FALSE(broken.objSpinner->activeSelf());
  ASSERT_TRUE(UntilAnswered([&] { return std::string(missing.state()) == "failed"; })) << missing.state();
  game->Frames(90);  // three more looks for a file that never comes
  EXPECT_STREQ(missing.state(), "failed") << "the download failed; it is not still going";
  EXPECT_FALSE(missing.rectTfVideoArea->gameObject().activeSelf());
  EXPECT_STREQ(beyond.state(), "none");
  EXPECT_FALSE(beyond.rectTfVideoArea->gameObject().activeSelf());
}

TEST_F(VideoSlots, ACachedVideoThatDoesNotDecodeMakesWayForACorrectedOne) {
  ASSERT_TRUE(ConfigLoaded());
  const std::string cached = game->platform().folders.temporaryCache() + "/MyAdVideo/broken.mp4";
  MyAdVideoManager& first = Slot(true, 2);
  ASSERT_TRUE(UntilAnswered([&] { return std::string(first.state()) == "failed"; })) << first.state();
  EXPECT_FALSE(fs::exists(cached)) << "a damaged copy would stand in the way for ever";
  // The server's file is mended; the next screen with the slot fetches and plays it.
  fs::copy_file(serverFiles + "/media/video/brondel_promo.mp4", serverFiles + "/media/video/broken.mp4",
                fs::copy_options::overwrite_existing);
  // Same index, so the same address and the same cache name. It can play only because the first
  // slot removed its undecodable copy; otherwise that copy would be found and fail again.
  MyAdVideoManager& second = Slot(true, 2);
  ASSERT_TRUE(Playing(second));
  EXPECT_EQ(ReadFile(cached), ReadFile(serverFiles + "/media/video/brondel_promo.mp4"));
}

TEST(PromotionCache, KeepsAFolderUnderItsCapOldestFirstAndNeverTheNewFile) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("brondel_promo_cache_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto now = fs::file_time_type::clock::now();
  auto file = [&](const char* name, std::size_t size, int minutesAgo) {
    std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
    // Set after the temporary stream has closed, because writing the file would move its time
    // forward again.
    fs::last_write_time(dir / name, now - std::chrono::minutes(minutesAgo));
  };
  file("old.mp4", 400, 30);
  file("middle.mp4", 400, 20);
  file("recent.mp4", 400, 10);
  file("new.mp4", 400, 40);  // just fetched, though the server dated it back
  fs::create_directories(dir / "sub");
  // Four files of 400 bytes make 1,600. Removing old.mp4 leaves 1,200 and removing middle.mp4
  // leaves 800, which is under 1,000, so it stops after two. By date new.mp4 would have gone
  // first, but the file named in the last argument is spared. The subfolder is not counted as a
  // file.
  EXPECT_EQ(PromotionCache::Trim(dir.string(), 1000, (dir / "new.mp4").string()), 2);
  EXPECT_FALSE(fs::exists(dir / "old.mp4"));
  EXPECT_FALSE(fs::exists(dir / "middle.mp4"));
  EXPECT_TRUE(fs::exists(dir / "recent.mp4"));
  EXPECT_TRUE(fs::exists(dir / "new.mp4"));
  EXPECT_EQ(PromotionCache::Trim(dir.string(), 1000, ""), 0) << "under the cap: nothing goes";
  EXPECT_FALSE(PromotionCache::Discard(dir.string(), "/etc/passwd")) << "only files of the folder";
  EXPECT_TRUE(PromotionCache::Discard(dir.string(), (dir / "recent.mp4").string()));
  // A missing folder counts as empty and raises no error, even with a cap of 0.
  EXPECT_EQ(PromotionCache::Trim((dir / "missing").string(), 0, ""), 0);
  fs::remove_all(dir);
}

TEST_F(VideoSlots, ACachedVideoPlaysWithoutADownloadAndSlidesInAfterItsDelay) {
  // Only the unreachable address is offered, and its file is in the cache already.
  ASSERT_TRUE(ConfigLoaded());
  Cache("MyAdVideo", "brondel_promo.mp4", serverFiles + "/media/video/brondel_promo.mp4");
  // The slot's address and timing are replaced before Playing starts to wait. The new address
  // cannot be reached, so a slot that plays must have used the cached file.
  MyAdVideoManager& slot = Slot(false, 0);
  slot.url = nowhere.Url("/elsewhere/brondel_promo.mp4");
  slot.delayForEnterAnime = 0.5f;
  slot.duringTimeForEnterAnime = 0.3f;
  slot.posOffsetYForEnterAnime = -400.0f;
  ASSERT_TRUE(Playing(slot));
  engine::RectTransform& area = *slot.rectTfVideoArea;
  EXPECT_TRUE(area.gameObject().activeSelf());
  // The area is shown at its starting point, 400 below where it will end in y, while it waits.
  EXPECT_FLOAT_EQ(area.anchoredPosition.y, slot.endPosition.y - 400.0f);  // waits out its delay
  game->Frames(12);                                                       // 0.4 s
  EXPECT_FLOAT_EQ(area.anchoredPosition.y, slot.endPosition.y - 400.0f);
  // 27 frames make 0.9 s in all, past the 0.5 s delay plus the 0.3 s slide, so the area rests
  // exactly at its end position.
  game->Frames(15);  // past delay and slide
  EXPECT_FLOAT_EQ(area.anchoredPosition.y, slot.endPosition.y);
}

TEST_F(VideoSlots, AFetchedVideoSlidesInWithoutDelay) {
  ASSERT_TRUE(ConfigLoaded());
  MyAdVideoManager& slot = Slot(false, 0);
  slot.url = Media("video/brondel_promo.mp4");
  slot.jumpURL = "hoop9";
  ASSERT_TRUE(Playing(slot));
  // This is the delay in force. A video that had to be downloaded gets none, while a cached one
  // waits out its delay as in the test above.
  EXPECT_FLOAT_EQ(slot.delayTime, 0.0f);
}

// ---- Sign board ----

enum class BoardOffer { Served, None, Unreachable, NotAPicture };

class SignBoard : public Promotion, public ::testing::WithParamInterface<BoardOffer> {
 protected:
  void ServeFiles() override {
    // A board entry is the image address, a bar, and then the address to open on a tap.
    const std::string jump = "|https://maker.invalid/work/en.html";
    switch (GetParam()) {
      case BoardOffer::Served:
        boards = {Media("signboard/brondel_signboard.png") + jump};
        break;
      case BoardOffer::None:
        // An empty list means the configuration offers no board at all, so nothing is downloaded.
        boards = {};
        break;
      case BoardOffer::Unreachable:
        boards = {nowhere.Url("/signboard/brondel_signboard.png") + jump};
        break;
      case BoardOffer::NotAPicture:
        boards = {Media("signboard/broken.png") + jump};
        break;
    }
    // Called last, since it writes the configuration from the list chosen above.
    Promotion::ServeFiles();
  }
  // The board as the court carries it: on a stand that steps aside when there is nothing to show.
  SignBoardMyAd& Board() {
    // Filled in by the builder through a reference, so the scene has to be built within
    // LoadOwnScene, as with Slot.
    SignBoardMyAd* sign = nullptr;
    LoadOwnScene([&](engine::Scene& scene) {
      engine::GameObject& stand = scene.CreateObject("Stand");
      // The board is a child of the stand. Hiding the stand takes the board with it, while the
      // board's own active flag does not change.
      engine::GameObject& object = scene.CreateObject("Board", &stand.transform());
      object.AddComponent<engine::MeshRenderer>(engine::MakePlane(3.6f, 1.0f), engine::Material{});
      sign = &object.AddComponent<SignBoardMyAd>();
    });
    return *sign;
  }
  // Looks at the parent for that reason; the flag of the board itself would not tell.
  static bool StandShown(const SignBoardMyAd& b) { return b.transform().parent()->gameObject().activeSelf(); }
};

TEST_P(SignBoard, ShowsAServedImageFromTheCacheAndOtherwiseStepsAside) {
  ASSERT_TRUE(ConfigLoaded());
  SignBoardMyAd& sign = Board();
  game->Frames(1);
  // Either outcome ends the wait. Its result can be ignored: after a timeout the board is not
  // shown but the stand still is, and that fails one of the two checks below for every offer.
  UntilAnswered([&] { return sign.shown() || !StandShown(sign); });
  const bool served = GetParam() == BoardOffer::Served;
  EXPECT_EQ(StandShown(sign), served);
  EXPECT_EQ(sign.shown(), served);
  // The other three offers are done here; what follows needs a loaded picture.
  if (!served) return;
  const std::string cached =
      game->platform().folders.temporaryCache() + "/MyAdSignBoard/brondel_signboard.png";
  EXPECT_EQ(sign.file(), cached);
  const auto* renderer = sign.GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(renderer->material.texture);
  // The width of the served picture, which shows that the decoded image reached the material and
  // not some placeholder.
  EXPECT_EQ(renderer->material.texture->width(), 256);
  sign.OnClick();
  EXPECT_EQ(opened, std::vector<std::string>{"https://maker.invalid/work/en.html"});
  sign.jumpURL.clear();
  sign.OnClick();  // a board without a jump target ignores taps
  // Still the one address from the first tap.
  EXPECT_EQ(opened.size(), 1u);

  // The next court finds the file in the cache at once, even when the server no longer has it.
  fs::remove(serverFiles + "/media/signboard/brondel_signboard.png");
  SignBoardMyAd& again = Board();
  game->Frames(1);
  // One frame is enough because no request is involved, and with the served file deleted the
  // picture can only come from the cache.
  EXPECT_TRUE(again.shown());
}

INSTANTIATE_TEST_SUITE_P(Offers, SignBoard,
                         ::testing::Values(BoardOffer::Served, BoardOffer::None, BoardOffer::Unreachable,
                                           BoardOffer::NotAPicture),
                         [](const auto& info) {
                           // These words become part of the test names, so they must be unique and
                           // made of letters, digits or underscores. A new offer needs its own
                           // case, as the default would give it the name NotAPicture a second
                           // time.
                           switch (info.param) {
                             case BoardOffer::Served:
                               return "Served";
                             case BoardOffer::None:
                               return "None";
                             case BoardOffer::Unreachable:
                               return "Unreachable";
                             default:
                               return "NotAPicture";
                           }
                         });

}  // namespace
