#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace engine {

class VideoPlayer;

// A video file played into a texture (shown through a RawImage): the component steps its
// player once a frame on real time and hands every new frame to the texture. Events run on the
// main thread from inside its Update.
class VideoPlayback : public Component {
 public:
  // How players are made; the host may replace it (the decoder by default).
  static std::function<std::unique_ptr<VideoPlayer>()>& Factory();

  bool isLooping = true;
  std::function<void()> prepareCompleted;
  std::function<void()> started;
  std::function<void(const std::string&)> errorReceived;

  VideoPlayback();
  ~VideoPlayback() override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void SetURL(const std::string& path);
  const std::string& url() const;
  void Prepare();
  void Play();
  void Stop();
  bool isPrepared() const;
  bool isPlaying() const;
  int width() const;
  int height() const;
  // The picture the frames go to; the same texture for the component's whole life.
  const TexturePtr& texture() const { return texture_; }

 private:
  void Hook();

  std::unique_ptr<VideoPlayer> player_;
  TexturePtr texture_;
  std::uint64_t shownVersion_ = 0;
};

}  // namespace engine
