#include "My/Script/UIParts/SettingSlider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"

void SettingSlider::Awake() {
  if (!slider) slider = GetComponent<engine::Slider>();
  Hook();
}

void SettingSlider::Start() {
  Hook();
}

void SettingSlider::Hook() {
  // The owner's start step may set the initial value before this control has started; the
  // listener has to be in place by then.
  engine::Slider* s = slider.Get();
  if (!s || s == hookedSlider_) return;
  hookedSlider_ = s;
  listenerId_ =
      s->onValueChanged.AddListener(engine::BindToLife<float>(*this, [this](float v) { OnValueChanged(v); }));
}

void SettingSlider::SetIcon(float value) {
  engine::UiImage* icon = imageIcon.Get();
  if (!icon) return;
  const engine::TexturePtr& sprite = value > 0.0f ? spriteIconOn : spriteIconOff;
  if (sprite) icon->texture = sprite;
}

void SettingSlider::SetInitialValueAndCallback(float value, std::function<void(float)> callback) {
  Hook();
  callbackValueCheanged = std::move(callback);
  isInitialCall = true;
  if (value < 0.0f) return;
  SetIcon(value);
  engine::Slider* s = slider.Get();
  if (!s) {
    isInitialCall = false;
    return;
  }
  // The slider stays silent when the value does not move; a flag left set would swallow the
  // player's first real change instead.
  if (s->value() == value) isInitialCall = false;
  s->SetValue(value);
  // A value outside the slider's range is clamped; if that clamp left it unchanged, no
  // notification came either.
  if (isInitialCall && s->value() != value) isInitialCall = false;
}

void SettingSlider::SetValueForced(float value) {
  Hook();
  engine::Slider* s = slider.Get();
  if (!s) return;
  SetIcon(value);
  const float before = s->value();
  isForced = true;
  s->SetValue(value);
  if (s->value() == before) isForced = false;
}

float SettingSlider::GetValue() const {
  const engine::Slider* s = slider.Get();
  return s ? s->value() : 0.0f;
}

void SettingSlider::SetInteractable(bool on) {
  if (engine::CanvasGroup* group = canvGp.Get()) {
    group->interactable = on;
    group->blocksRaycasts = on;
  } else if (engine::Slider* s = slider.Get()) {
    s->interactable = on;
  }
}

void SettingSlider::OnValueChanged(float value) {
  if (isInitialCall) {
    isInitialCall = false;
    return;
  }
  SetIcon(value);
  if (isForced) {
    isForced = false;
    isValueChanged = false;
    return;
  }
  isValueChanged = true;
  if (callbackValueCheanged) callbackValueCheanged(value);
}

void SettingSlider::OnClick() {
  engine::Slider* s = slider.Get();
  if (s && !isValueChanged) s->SetValue(s->value() < 0.5f ? 1.0f : 0.0f);
  isValueChanged = false;
}

void SettingSlider::OnPointerClick(engine::PointerEventData&) {
  const engine::Slider* s = slider.Get();
  if (!s || !s->IsInteractable()) return;
  OnClick();
}
