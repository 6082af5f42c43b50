// The downloads of the maker's own promotion media into the temporary cache.
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/PromotionCache.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlatformServices.h"

namespace {
constexpr double VideoDownloadTimeOut = 30.0;
constexpr double SignBoardDownloadTimeOut = 10.0;
}  // namespace

// Without platform services done hears false before this method returns; otherwise it hears the
// result from the download's callback. That callback holds copies of savePath and done and nothing
// of the manager, so it is not tied to the manager's life as the sign-board one is.
void AppManager::DownloadAndSaveCacheMyAdVideo(const std::string& url, const std::string& savePath,
                                               std::function<void(bool)> done) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    if (done) done(false);
    return;
  }
  // The file lands at savePath only when the whole answer arrived; a failure leaves nothing.
  platform->http.Download(url, savePath, VideoDownloadTimeOut,
                          [savePath, done = std::move(done)](const engine::HttpResponse& r) {
                            // Trimming follows a successful download, the one case that adds a
                            // file, and comes before done, so the listener finds the folder
                            // already trimmed.
                            if (r.ok())
                              PromotionCache::Trim(engine::Files::ParentOf(savePath),
                                                   PromotionCache::VideoCapBytes, savePath);
                            if (done) done(r.ok());
                          });
}

// A failed download and absent platform services look the same to the caller: both report "".
void AppManager::DownloadAndSaveCacheMySignBoardImage(const std::string& url, const std::string& savePath,
                                                      std::function<void(const std::string&)> callback) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    if (callback) callback("");
    return;
  }
  // BindToLife ties the answer to this component, so the callback belongs to requests whose
  // manager is still there.
  platform->http.Download(
      url, savePath, SignBoardDownloadTimeOut,
      engine::BindToLife<const engine::HttpResponse&>(*this, [callback](const engine::HttpResponse& r) {
        if (r.ok())
          PromotionCache::Trim(engine::Files::ParentOf(r.filePath), PromotionCache::SignBoardCapBytes, r.filePath);
        if (callback) callback(r.ok() ? r.filePath : std::string());
      }));
}
