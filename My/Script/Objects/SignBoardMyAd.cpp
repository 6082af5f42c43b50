/*
 * Start takes one random address and jump link from the web configuration, then uses the cached
 * image or has it downloaded. Both ways end in SetSignBoardTexture, which either puts the texture
 * on the renderer and records the file in file_, or hides the board. jumpURL is stored before the
 * image is there, and OnClick reads it later.
 */
#include "My/Script/Objects/SignBoardMyAd.h"

#include <memory>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/MyAdJump.h"
#include "My/Script/Manager/PromotionCache.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/MeshRenderer.h"

std::string SignBoardMyAd::GetMyAdSignBoardImageSavePath() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) return "";
  const std::string folder =
      engine::Files::Join(platform->folders.temporaryCache(), MyAdSignBoardImageCacheFolder);
  engine::Files::CreateDirectories(folder);
  return folder;
}

void SignBoardMyAd::Start() {
  AppManager* app = AppManager::Instance();
  // Without a manager or configuration both strings are empty, so the check below also covers a
  // null app, and the download further down can use app unchecked.
  const auto [address, jump] = app && app->WebConfig() ? app->WebConfig()->GetMyadSignBoardAtRandom()
                                                       : std::pair<std::string, std::string>();
  const std::string name = engine::Files::FileNameOf(address);
  if (address.empty() || name.empty()) {
    HideBoard();
    return;
  }
  jumpURL = jump;
  // The cache is looked up by file name alone, so a changed picture needs a new name to be
  // fetched.
  const std::string filePath = engine::Files::Join(GetMyAdSignBoardImageSavePath(), name);
  if (engine::Files::Exists(filePath)) {
    SetSignBoardTexture(filePath);
    return;
  }
  app->DownloadAndSaveCacheMySignBoardImage(
      address, filePath, engine::BindToLife<const std::string&>(*this, [this](const std::string& path) {
        // An empty path is how the download reports that there is no image.
        if (path.empty())
          HideBoard();
        else
          SetSignBoardTexture(path);
      }));
}

bool SignBoardMyAd::SetSignBoardTexture(const std::string& filePath) {
  auto* renderer = GetComponent<engine::MeshRenderer>();
  std::optional<engine::Image> image = engine::ImageCodec::DecodeFile(filePath);
  if (!renderer || !image || image->Empty()) {
    // A file that is no picture must not leave a blank board standing, nor stay in the cache
    // in the way of a corrected one.
    if (!image || image->Empty()) PromotionCache::Discard(GetMyAdSignBoardImageSavePath(), filePath);
    HideBoard();
    return false;
  }
  renderer->material.texture = std::make_shared<engine::Texture>(std::move(*image));
  file_ = filePath;
  return true;
}

void SignBoardMyAd::OnClick() {
  if (jumpURL.empty()) return;
  OpenMyAdJump(jumpURL);
}

void SignBoardMyAd::HideBoard() {
  // The stand is the parent object, and the board goes with it; a board without a parent hides
  // only itself.
  engine::Transform* parent = transform().parent();
  (parent ? parent->gameObject() : gameObject()).SetActive(false);
}

bool SignBoardMyAd::shown() const {
  return gameObject().activeInHierarchy() && !file_.empty();
}
