#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class CanvasGroup;
class Slider;
class UiImage;
}  // namespace engine

// A volume slider (0 to 1) with an optional on/off icon; with a two-position slider the same
// control is an on/off switch that a tap flips. It sits on the slider's object so that a tap
// anywhere on the control reaches it.
//
// The callback only ever hears the player: the initial value and forced values stay silent, so
// a dialog that shows stored values neither plays a sound nor stores anything on opening.
class SettingSlider : public engine::Component, public engine::PointerClickHandler {
 public:
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::UiImage> imageIcon;
  engine::TexturePtr spriteIconOn;
  engine::TexturePtr spriteIconOff;
  engine::Ref<engine::CanvasGroup> canvGp;
  std::function<void(float)> callbackValueCheanged;
  bool isValueChanged = false;
  bool isInitialCall = false;
  bool isForced = false;

  void Awake() override;
  void Start() override;

  // A negative value keeps the slider as it is and only takes the callback.
  void SetInitialValueAndCallback(float value, std::function<void(float)> callback);
  // Shows a value without telling the callback (a setting changed elsewhere).
  void SetValueForced(float value);
  float GetValue() const;
  // Blocks or allows input through the control's group (or the slider itself without one).
  void SetInteractable(bool on);

  void OnClick();
  void OnPointerClick(engine::PointerEventData& e) override;

 private:
  void Hook();
  void OnValueChanged(float value);
  void SetIcon(float value);

  engine::Slider* hookedSlider_ = nullptr;
  int listenerId_ = 0;
};
