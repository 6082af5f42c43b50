/*
 * Passes presses of the Button beside it on as the stored index, and recolours the captions and
 * switches the focus object when DrawItem is called.
 */
#include "My/Script/UIParts/TabButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void TabButton::Awake() {
  // Keeps a repeated Awake from adding a second listener, which would report each press twice.
  if (hooked_) return;
  if (engine::Button* button = GetComponent<engine::Button>()) {
    button->onClick.AddListener(engine::BindToLife<>(*this, [this] { OnClick(); }));
    hooked_ = true;
  }
}

void TabButton::SetCallbackOnClicked(std::function<void(int)> callback, int index) {
  callbackOnClicked = std::move(callback);
  tabIndex = index;
}

void TabButton::DrawItem(bool isSelected) {
  for (const engine::Ref<engine::Text>& caption : textCaptions)
    if (engine::Text* t = caption.Get()) t->color = isSelected ? colorSelectedColor : colorDefault;
  if (engine::GameObject* focus = objFocus.Get()) focus->SetActive(isSelected);
}

void TabButton::OnClick() {
  if (callbackOnClicked) callbackOnClicked(tabIndex);
}
