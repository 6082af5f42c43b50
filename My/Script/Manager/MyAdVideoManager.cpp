/*
 * Takes a promotion video from its configured address to playback in a UI slot. Start hides the
 * area and polls until the web configuration has loaded, then PrepareVideo either opens the cached
 * file or requests a download and calls itself again each second until the file exists. From there
 * the player's callbacks drive the steps: prepared leads to sizing and Play, started to showing
 * the area, and an error to hiding it. The state string follows this path.
 */
#include "My/Script/Manager/MyAdVideoManager.h"

#include <algorithm>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/MyAdJump.h"
#include "My/Script/Manager/PromotionCache.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlatformServices.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTween.h"
#include "engine/ui/VideoPlayback.h"

std::string MyAdVideoManager::GetMyAdSavePath() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) return "";
  const std::string folder = engine::Files::Join(platform->folders.temporaryCache(), MyAdVideoCacheFolder);
  engine::Files::CreateDirectories(folder);
  return folder;
}

void MyAdVideoManager::Start() {
  // The resting position and the image's box are recorded before anything here changes them: the
  // slide-in ends at the first, and OnPrepareCompleted later overwrites the size it was fitted to.
  if (rectTfVideoArea) endPosition = rectTfVideoArea->anchoredPosition;
  delayTime = delayForEnterAnime;
  if (rawImage)
    if (auto* rect = rawImage->GetComponent<engine::RectTransform>()) initialSize = rect->sizeDelta;
  HideVideoArea();
  if (objSpinner) objSpinner->SetActive(true);
  StartCoroutine(WaitForConfigThenPrepare());
}

engine::Task MyAdVideoManager::WaitForConfigThenPrepare() {
  for (;;) {
    AppManager* app = AppManager::Instance();
    if (app && app->WebConfig() && app->WebConfig()->Loaded) break;
    co_await engine::WaitForSeconds(1.0);
  }
  PrepareVideo();
}

void MyAdVideoManager::PrepareVideo() {
  // Filled once: the repeated calls while a download runs keep the same address and jump target.
  if (url.empty()) {
    AppManager* app = AppManager::Instance();
    if (app && app->WebConfig())
      url = app->WebConfig()->GetMyAdVideoURL(forTovrinWall ? indexOfAd : -1, jumpURL);
  }
  const std::string name = engine::Files::FileNameOf(url);
  if (url.empty() || name.empty()) {
    // No usable address: the slot stays hidden.
    state_ = "none";
    if (objSpinner) objSpinner->SetActive(false);
    return;
  }
  const std::string savePath = engine::Files::Join(GetMyAdSavePath(), name);
  if (engine::Files::Exists(savePath)) {
    file_ = savePath;
    state_ = "preparing";
    if (!videoPlayer) return;
    videoPlayer->SetURL(savePath);
    // The handlers are attached before Prepare so that neither outcome can arrive without one.
    videoPlayer->prepareCompleted = [this] { OnPrepareCompleted(); };
    videoPlayer->errorReceived = [this](const std::string&) { OnVideoError(); };
    videoPlayer->Prepare();
    return;
  }
  // This flag limits the slot to one download request, although the method runs again every second
  // while the file is absent.
  if (!isRequestedDownload) {
    isRequestedDownload = true;
    state_ = "downloading";
    if (AppManager* app = AppManager::Instance())
      app->DownloadAndSaveCacheMyAdVideo(url, savePath, engine::BindToLife<bool>(*this, [this](bool ok) {
                                           if (ok) return;
                                           // Nothing came: the slot stays hidden, and says why.
                                           state_ = "failed";
                                           if (objSpinner) objSpinner->SetActive(false);
                                         }));
  }
  // A video that had to be fetched slides in at once when it is there.
  delayTime = 0.0f;
  engine::Engine::Current().tweens().DelayedCall(1.0, [this] { PrepareVideo(); }).SetLink(*this);
}

void MyAdVideoManager::OnPrepareCompleted() {
  if (!videoPlayer) return;
  const int w = videoPlayer->width(), h = videoPlayer->height();
  if (rawImage) {
    rawImage->texture = videoPlayer->texture();
    // A size of zero would divide by zero below, so the image then keeps its size.
    if (w > 0 && h > 0)
      if (auto* rect = rawImage->GetComponent<engine::RectTransform>()) {
        // The smaller ratio makes the whole frame fit: a 640x480 video in a 320x180 box gets
        // min(0.5, 0.375) = 0.375 and becomes 240x180.
        const float scale =
            std::min(initialSize.x / static_cast<float>(w), initialSize.y / static_cast<float>(h));
        rect->sizeDelta = {w * scale, h * scale};
      }
  }
  videoPlayer->started = [this] { OnVideoStarted(); };
  videoPlayer->Play();
}

void MyAdVideoManager::OnVideoStarted() {
  state_ = "playing";
  if (forTovrinWall) {
    if (rectTfVideoArea) rectTfVideoArea->gameObject().SetActive(true);
    if (objSpinner) objSpinner->SetActive(false);
    return;
  }
  ShowWithAnime();
}

void MyAdVideoManager::OnVideoError() {
  // A file that does not decode never shows; the game goes on without it, and the cached copy
  // goes so that the next look fetches the file anew (perhaps corrected by then).
  state_ = "failed";
  // The name is cleared only if the file was really removed, so file() still reports a copy that
  // stayed on disk.
  if (PromotionCache::Discard(GetMyAdSavePath(), file_)) file_.clear();
  HideVideoArea();
  if (objSpinner) objSpinner->SetActive(false);
}

void MyAdVideoManager::ShowWithAnime() {
  engine::RectTransform* area = rectTfVideoArea.Get();
  if (!area) return;
  // The area is moved to its offset start before it is activated, so it does not appear at the
  // resting place first. With the default offset of -300, a resting y of 100 starts at -200.
  area->anchoredPosition = endPosition + glm::vec2(0.0f, posOffsetYForEnterAnime);
  area->gameObject().SetActive(true);
  engine::MoveAnchored(*area, endPosition, duringTimeForEnterAnime)
      .SetDelay(delayTime)
      .SetEase(engine::Ease::OutBack);
}

void MyAdVideoManager::OnClick() {
  OpenMyAdJump(jumpURL);
}

void MyAdVideoManager::HideVideoArea() {
  if (rectTfVideoArea) rectTfVideoArea->gameObject().SetActive(false);
}
