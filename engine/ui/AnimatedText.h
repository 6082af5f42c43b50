#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class Text;

// The game's pop-up texts ("SWISH!", "COMBO x3", "+300", the ready and start texts, the last
// seconds of the timer): the Text on the same object appears with a pop (scale overshoot),
// a plain scale and/or a fade over `duration`, may hold and fade out, and may rise as it goes.
class AnimatedText final : public Component {
 public:
  double delay = 0.0;
  double duration = 0.4;
  bool pop = true;
  float popFrom = 0.0f;  // scale at the start of the pop; it overshoots 1, then settles
  bool scale = false;
  float scaleFrom = 2.0f;  // scale at the start of a plain (no overshoot) scale
  bool fade = true;        // alpha 0 → 1 over the appearance
  double holdTime = -1.0;  // < 0: stays shown; else shown this long, then fades out
  double fadeOutDuration = 0.3;
  glm::vec2 rise{0.0f};  // moved by this much (canvas units) over the whole animation
  bool useRealTime = false;
  bool playOnEnable = false;
  std::function<void()> onFinished;

  // From the hidden first state, after the delay.
  void Play();
  // At once from the start, without hiding first: a shown text pops again from how it looks.
  void PlayNoReset();
  // Back to the hidden first state, stopped.
  void Reset();
  // Stopped at rest, fully shown: a counter that popped settles back to its plain look.
  void Settle();

  void SetText(const std::string& text);
  void SetColor(const glm::vec4& color);
  void SetOutline(bool on);

  bool isPlaying() const { return playing_; }
  bool isFinished() const { return finished_; }
  double totalLength() const;
  Text* text() const;

  void OnEnable() override;
  void LateUpdate() override;

 private:
  void CaptureBase();
  void Pose(double t);

  bool playing_ = false, finished_ = false;
  double t_ = 0.0;
  float fromAlpha_ = 0.0f;
  bool captured_ = false;
  glm::vec3 baseScale_{1.0f}, appliedScale_{1.0f};
  glm::vec2 basePosition_{0.0f}, appliedPosition_{0.0f};
};

}  // namespace engine
