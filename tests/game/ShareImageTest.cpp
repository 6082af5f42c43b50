// The share picture on a real GL screen: captured from the result's content area, written as a
// JPEG to the cache folder and handed to the platform's share action.
#include <SDL.h>

#include <cstdlib>
#include <optional>

#include "PauseResultFixture.h"
#include "engine/platform/Files.h"
#include "engine/platform/ImageCodec.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr int W = 540, H = 960;

// Restores an environment variable when the test ends.
class EnvOverride {
 public:
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ShareImageTest : public PanelTest {
 protected:
  ~ShareImageTest() override {
    if (renderer) engine.RemoveSystem(*renderer);
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // A hidden GL window through SDL's off-screen driver; false when this machine has no GL.
  bool StartGl(std::string& why) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = std::string("no video: ") + SDL_GetError();
      return false;
    }
    videoUp = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("share", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      why = std::string("no window: ") + SDL_GetError();
      return false;
    }
    renderer = engine::GlRenderer::Create(window, why);
    if (!renderer) return false;
    engine::Screen::Set(W, H);
    engine.AddSystem(*renderer);
    renderer->SetUiSource([this] { return &events.drawList(); });
    return true;
  }

  bool videoUp = false;
  SDL_Window* window = nullptr;
  std::unique_ptr<engine::GlRenderer> renderer;
};
}  // namespace

TEST_F(ShareImageTest, ContentAreaBecomesTheSharedJpeg) {
  std::string why;
  if (!StartGl(why)) GTEST_SKIP() << why;
  // The desktop share keeps a copy under the pictures folder, else in the data folder: here.
  EnvOverride home("HOME", dir);
  EnvOverride config("XDG_CONFIG_HOME", dir + "/config");

  Boot();
  ASSERT_TRUE(AppManager::Instance()->WebConfig()->ApplyConfigText(
      R"({"shareFormat": ["Brondel!", "Brondel!"], "shareURL": ["https://example.invalid/b", "https://example.invalid/b"]})"));
  data->dicCourseBestRank["1"] = 8;  // no bonus: the picture is taken 1.3 s after the panel opens
  data->currentCourse = 1;
  data->stage = 3;
  data->score1 = 1500;
  data->score2 = 2500;
  data->score3 = 3100;
  data->isStageCompleted = true;
  LoadStage();
  result->ShowResult();
  RunRealSeconds(1.2);
  EXPECT_EQ(result->screenShot, nullptr);
  RunRealSeconds(0.2);
  ASSERT_NE(result->screenShot, nullptr);

  // The content area at the screen's scale (980 × 1225 canvas units on a half-size screen).
  const auto corners = result->rectContentArea->GetWorldCorners();
  const int width = static_cast<int>(corners[2].x - corners[1].x);
  const int height = static_cast<int>(corners[1].y - corners[0].y);
  EXPECT_EQ(width, 490);
  EXPECT_EQ(height, 612);
  EXPECT_EQ(result->screenShot->width(), width);
  EXPECT_EQ(result->screenShot->height(), height);
  EXPECT_EQ(result->screenShot->image().channels, 3);
  EXPECT_TRUE(result->rawImageShare->gameObject().activeSelf());
  EXPECT_EQ(result->rawImageShare->texture, result->screenShot);

  const std::string path = Result::GetPathForSaveShareImage();
  EXPECT_EQ(path, platform->folders.temporaryCache() + "/Brondel_SS.jpg");
  ASSERT_TRUE(engine::Files::CreateDirectories(platform->folders.temporaryCache()));
  ASSERT_TRUE(engine::Files::WriteText(path, "an older picture"));
  Tap("PushedShareButton");

  const auto bytes = engine::Files::ReadBytes(path);
  ASSERT_TRUE(bytes && bytes->size() > 3);
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xD8);  // a JPEG replaced the older file
  const auto picture = engine::ImageCodec::DecodeFile(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, width);
  EXPECT_EQ(picture->height, height);
  // It shows the panel: the orange band along its top, the dark blue plate below.
  const std::uint8_t* band = picture->Pixel(width / 2, 3);
  EXPECT_GT(band[0], band[2] + 80) << int(band[0]) << "," << int(band[1]) << "," << int(band[2]);
  const std::uint8_t* plate = picture->Pixel(20, height - 20);
  EXPECT_GT(plate[2], plate[0]) << int(plate[0]) << "," << int(plate[1]) << "," << int(plate[2]);
  EXPECT_TRUE(engine::Files::Exists(dir + "/shared/Brondel_SS.jpg"));  // what the share action kept
}
