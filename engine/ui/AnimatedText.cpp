/*
 * Drives scale, position and alpha from one time value: negative during the delay, then
 * appearance, hold and fade-out. Pose computes the whole look from that time and the rest pose,
 * keeping no running sums. The play and stop methods first call CaptureBase, then set the time and
 * pose at once, while LateUpdate moves the time on during play.
 */
#include "engine/ui/AnimatedText.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

Text* AnimatedText::text() const {
  return GetComponent<Text>();
}

double AnimatedText::totalLength() const {
  // 0.4 of appearance, 1.0 of hold and 0.3 of fade-out make 1.7; with a negative hold it is just
  // 0.4. The delay is not counted, as it lies below time zero.
  return std::max(0.0, duration) + (holdTime >= 0.0 ? holdTime + std::max(0.0, fadeOutDuration) : 0.0);
}

void AnimatedText::CaptureBase() {
  // The game may have moved or rescaled the text since the last pose (a pop-up placed at the
  // goal): that becomes the new rest pose.
  const glm::vec3 s = transform().localScale();
  // A scale equal to the last one applied is this component's own work and must not become the
  // rest pose, or replaying from a pop's zero scale would leave the text at zero.
  if (!captured_ || s != appliedScale_) baseScale_ = s;
  if (const auto* rt = GetComponent<RectTransform>())
    if (!captured_ || rt->anchoredPosition != appliedPosition_) basePosition_ = rt->anchoredPosition;
  captured_ = true;
}

void AnimatedText::Pose(double t) {
  const double appear = std::max(0.0, duration);
  float s = 1.0f, alpha = 1.0f;
  if (t < appear) {
    const double k = t < 0.0 ? 0.0 : (appear > 0.0 ? t / appear : 1.0);
    if (pop) s *= popFrom + (1.0f - popFrom) * static_cast<float>(EvaluateEase(Ease::OutBack, k));
    // Multiplies with the pop when both are on.
    if (scale) s *= scaleFrom + (1.0f - scaleFrom) * static_cast<float>(EvaluateEase(Ease::OutQuad, k));
    if (fade) alpha = fromAlpha_ + (1.0f - fromAlpha_) * static_cast<float>(k);
  } else if (holdTime >= 0.0 && t > appear + holdTime) {
    const double out = std::max(0.0, fadeOutDuration);
    // With duration 0.4, hold 1.0 and fade-out 0.3, t = 1.55 gives 1 - 0.15 / 0.3 = 0.5.
    alpha = out > 0.0 ? static_cast<float>(std::max(0.0, 1.0 - (t - appear - holdTime) / out)) : 0.0f;
  }
  const double total = totalLength();
  // Stays 0 through the delay; an animation of no length counts as fully risen.
  const float progress = total > 0.0 ? static_cast<float>(std::clamp(t / total, 0.0, 1.0)) : 1.0f;

  appliedScale_ = {baseScale_.x * s, baseScale_.y * s, baseScale_.z};
  transform().SetLocalScale(appliedScale_);
  if (auto* rt = GetComponent<RectTransform>()) {
    appliedPosition_ = basePosition_ + rise * progress;
    rt->anchoredPosition = appliedPosition_;
  }
  if (Text* txt = text()) txt->effectAlpha = alpha;
}

void AnimatedText::Play() {
  CaptureBase();
  fromAlpha_ = 0.0f;
  t_ = -std::max(0.0, delay);
  playing_ = true;
  finished_ = false;
  Pose(t_);
}

void AnimatedText::PlayNoReset() {
  CaptureBase();
  const Text* txt = text();
  // Fading from the present alpha avoids a blink: a text at alpha 1 stays at 1 while it pops.
  fromAlpha_ = txt ? txt->effectAlpha : 0.0f;
  t_ = 0.0;
  playing_ = true;
  finished_ = false;
  Pose(t_);
}

void AnimatedText::Reset() {
  CaptureBase();
  fromAlpha_ = 0.0f;
  playing_ = false;
  finished_ = false;
  t_ = 0.0;
  // A negative time gives the first state even when duration is 0, where time 0 would already
  // count as fully shown.
  Pose(-1.0);
}

void AnimatedText::Settle() {
  CaptureBase();
  playing_ = false;
  finished_ = false;
  t_ = std::max(0.0, duration);
  Pose(t_);
}

void AnimatedText::SetText(const std::string& value) {
  if (Text* txt = text()) txt->text = value;
}

void AnimatedText::SetColor(const glm::vec4& color) {
  if (Text* txt = text()) txt->color = color;
}

void AnimatedText::SetOutline(bool on) {
  if (Text* txt = text()) txt->outline = on;
}

void AnimatedText::OnEnable() {
  if (playOnEnable) Play();
}

void AnimatedText::LateUpdate() {
  if (!playing_) return;
  t_ += useRealTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  const double total = totalLength();
  if (t_ >= total) {
    // Poses at the exact end, however far the frame overshot it.
    Pose(total);
    playing_ = false;
    finished_ = true;
    // Called after the flags are set, so the callback may call Play again; the return keeps this
    // frame from posing over it.
    if (onFinished) onFinished();
    return;
  }
  Pose(t_);
}

}  // namespace engine
