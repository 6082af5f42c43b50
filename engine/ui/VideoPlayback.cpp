#include "engine/ui/VideoPlayback.h"

#include "engine/core/Time.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/VideoPlayer.h"
#else
#include "engine/platform/FfmpegVideoPlayer.h"
#endif

namespace engine {

std::function<std::unique_ptr<VideoPlayer>()>& VideoPlayback::Factory() {
  static std::function<std::unique_ptr<VideoPlayer>()> factory = [] {
#ifdef __EMSCRIPTEN__
    // No video decoder in the browser build yet: the slot runs through its states without a
    // picture, so the promotion's timing and taps go on as on the desktop.
    return std::unique_ptr<VideoPlayer>(std::make_unique<NullVideoPlayer>());
#else
    return std::unique_ptr<VideoPlayer>(std::make_unique<FfmpegVideoPlayer>());
#endif
  };
  return factory;
}

// Defined here because the header only forward-declares VideoPlayer, and unique_ptr needs the full
// type to delete it.
VideoPlayback::VideoPlayback() = default;
VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::Awake() {
  if (!player_) player_ = Factory()();
  // A small placeholder, so there is a texture to show before the first frame arrives.
  if (!texture_) texture_ = std::make_shared<Texture>(Image(2, 2, 4));
  Hook();
}

// The handlers are looked up when an event fires, so they may be set or changed after Awake.
void VideoPlayback::Hook() {
  if (!player_) return;
  // The player's events arrive inside Step, which only this component's Update calls, so the
  // component is alive whenever they run.
  player_->onPrepared = [this] {
    if (prepareCompleted) prepareCompleted();
  };
  player_->onStarted = [this] {
    if (started) started();
  };
  player_->onError = [this](const std::string& why) {
    if (errorReceived) errorReceived(why);
  };
}

void VideoPlayback::Update() {
  if (!player_) return;
  player_->SetLooping(isLooping);
  player_->Step(Time::unscaledDeltaTime());
  if (!player_ || player_->frameVersion() == shownVersion_) return;
  shownVersion_ = player_->frameVersion();
  const Image& frame = player_->currentFrame();
  if (!frame.pixels.empty()) texture_->SetImage(frame);
}

void VideoPlayback::OnDestroy() {
  player_.reset();
}

// Call after Awake, since without a player the path is not kept.
void VideoPlayback::SetURL(const std::string& path) {
  if (player_) player_->SetSource(path);
  // Any nonzero frame version now counts as new in Update.
  shownVersion_ = 0;
}

const std::string& VideoPlayback::url() const {
  static const std::string none;
  return player_ ? player_->source() : none;
}

void VideoPlayback::Prepare() {
  if (player_) player_->Prepare();
}
void VideoPlayback::Play() {
  if (player_) player_->Play();
}
void VideoPlayback::Stop() {
  if (player_) player_->Stop();
}
bool VideoPlayback::isPrepared() const {
  return player_ && player_->IsPrepared();
}
bool VideoPlayback::isPlaying() const {
  return player_ && player_->IsPlaying();
}
int VideoPlayback::width() const {
  return player_ ? player_->width() : 0;
}
int VideoPlayback::height() const {
  return player_ ? player_->height() : 0;
}

}  // namespace engine
