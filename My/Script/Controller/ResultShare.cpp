// The result's share picture: the panel's content area captured once it is up, and shared as a
// JPEG with the configured text.
#include <array>
#include <memory>

#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/ResultPanel.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

using namespace result_panel;

// Gives an empty path when there is no platform, which PushedShareButton takes as a reason to
// stop.
std::string Result::GetPathForSaveShareImage() {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) return "";
  return engine::Files::Join(platform->folders.temporaryCache(), ShareImageFileName);
}

// Takes the picture that PushedShareButton later shares. It waits in real time and then for the
// end of the frame, so that the panel has been drawn when the screen is read.
engine::Task Result::CaptureShareImage(double seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  co_await engine::WaitForEndOfFrame{};
  engine::Renderer* renderer = engine::Renderer::Current();
  engine::Image capture;
  if (!renderer || !renderer->Capture(capture)) {
    engine::Log::Info("result: no picture of the screen (nothing is drawn), so there is nothing to share");
    co_return;
  }
  if (!rectContentArea) co_return;
  // Bottom-left, top-left, top-right, bottom-right in screen pixels.
  const std::array<glm::vec2, 4> corners = rectContentArea->GetWorldCorners();
  // The corners become an origin and a size: (40,100), (40,900), (680,900), (680,100) give x 40, y
  // 100, width 640 and height 800. Fractions are cut off.
  const int x = static_cast<int>(corners[0].x);
  const int y = static_cast<int>(corners[0].y);
  const int width = static_cast<int>(corners[2].x - corners[1].x);
  const int height = static_cast<int>(corners[1].y - corners[0].y);
  engine::Image block = engine::CopyScreenRect(capture, x, y, width, height);
  if (block.Empty()) {
    engine::Log::Info("result: the content area is off the screen, so there is nothing to share");
    co_return;
  }
  // The pixels move into the texture, so block is not to be used after this. The panel's image and
  // the share button hold the same texture.
  screenShot = std::make_shared<engine::Texture>(std::move(block));
  screenShot->keepPixels = true;  // shared as a JPEG after it was shown
  if (rawImageShare) {
    rawImageShare->texture = screenShot;
    rawImageShare->gameObject().SetActive(true);
  }
}

// Writes the kept picture as a JPEG and hands the file to the platform. A tap before the capture
// is done, or after one that failed, only logs.
void Result::PushedShareButton() {
  PlaySE(SEID::ButtonOn);
  if (!screenShot || screenShot->image().Empty()) {
    engine::Log::Info("share: no picture of the result yet, nothing shared");
    return;
  }
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  const std::string path = GetPathForSaveShareImage();
  if (!platform || path.empty()) return;
  const auto jpeg = engine::ImageCodec::EncodeJpeg(screenShot->image());
  // Each step runs only if the one before it worked: encoding, then the folder, then the file. A
  // failure in any of them shares nothing.
  if (!jpeg || !engine::Files::CreateDirectories(engine::Files::ParentOf(path)) ||
      !engine::Files::WriteBytes(path, *jpeg)) {
    engine::Log::Warning("share: cannot write " + path);
    return;
  }
  // Stays empty without a web configuration; the picture is shared all the same.
  std::string text;
  AppManager* app = AppManager::Instance();
  if (app && app->WebConfig())
    text = app->WebConfig()->GetShareText() + " " + app->WebConfig()->GetShareURL();
  const engine::ShareOutcome outcome = platform->share.ShareFile(path, text);
  // The desktop has no share sheet: tell the player where the picture went.
  if (app && !outcome.message.empty()) app->ShowCommonMessageDialog(outcome.message);
}
