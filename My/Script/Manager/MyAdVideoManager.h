#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class RawImage;
class RectTransform;
class VideoPlayback;
}  // namespace engine

// One promotion video slot: waits for the configuration, finds the video in the cache or has it
// downloaded once, and plays it aspect-fitted into its image, sliding the area in (or, in the
// maker's dialog, simply showing it). A tap on the area opens the video's jump target.
class MyAdVideoManager : public engine::Component {
 public:
  static constexpr const char* MyAdVideoCacheFolder = "MyAdVideo";

  bool forTovrinWall = false;
  int indexOfAd = 0;
  engine::Ref<engine::GameObject> objSpinner;
  float posOffsetYForEnterAnime = -300.0f;
  float duringTimeForEnterAnime = 0.5f;
  float delayForEnterAnime = 0.5f;
  engine::Ref<engine::RectTransform> rectTfVideoArea;
  engine::Ref<engine::VideoPlayback> videoPlayer;
  engine::Ref<engine::RawImage> rawImage;

  glm::vec2 endPosition{0.0f};
  glm::vec2 initialSize{0.0f};
  std::string url;
  std::string jumpURL;
  bool isRequestedDownload = false;
  float delayTime = 0.0f;

  void Start() override;

  // The video cache folder, made when missing.
  static std::string GetMyAdSavePath();
  void PrepareVideo();
  void OnPrepareCompleted();
  void OnVideoStarted();
  void ShowWithAnime();
  void OnClick();
  void HideVideoArea();

  // For the state dump and tests: "waiting", "downloading", "preparing", "playing", "none"
  // (no usable address) or "failed" (the download failed or the file does not decode).
  const char* state() const { return state_; }
  // The cached file the slot plays, "" before it has one.
  const std::string& file() const { return file_; }

 private:
  engine::Task WaitForConfigThenPrepare();
  void OnVideoError();

  const char* state_ = "waiting";
  std::string file_;
};
