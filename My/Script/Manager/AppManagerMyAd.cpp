// The downloads of the maker's own promotion media into the temporary cache.
#include "My/Script/Manager/AppManager.h"
#include "engine/platform/PlatformServices.h"

namespace {
constexpr double VideoDownloadTimeOut = 30.0;
constexpr double SignBoardDownloadTimeOut = 10.0;
}  // namespace

void AppManager::DownloadAndSaveCacheMyAdVideo(const std::string& url, const std::string& savePath) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  // The file lands at savePath only when the whole answer arrived; a failure leaves nothing.
  if (platform) platform->http.Download(url, savePath, VideoDownloadTimeOut, nullptr);
}

void AppManager::DownloadAndSaveCacheMySignBoardImage(const std::string& url, const std::string& savePath,
                                                      std::function<void(const std::string&)> callback) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    if (callback) callback("");
    return;
  }
  platform->http.Download(
      url, savePath, SignBoardDownloadTimeOut,
      engine::BindToLife<const engine::HttpResponse&>(*this, [callback](const engine::HttpResponse& r) {
        if (callback) callback(r.ok() ? r.filePath : std::string());
      }));
}
