/*
 * Turns pointer and selection events into one visual state and a colour tint for the control. The
 * event handlers mostly just set flags; Update evaluates those flags, starts a transition when the
 * resulting state differs from the stored one, and advances the running fade. Enabling snaps
 * straight to the current state, while disabling forgets press, hover and selection.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine {

bool Selectable::IsInteractable() const {
  if (!interactable || !enabled()) return false;
  // Runs every frame for every control: walk the components in place, no lists.
  for (GameObject* o = &gameObject(); o; o = o->parentObject())
    for (const auto& c : o->components())
      if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable)
        return false;
  return true;
}

// The order of the tests is the priority: a selected control under the pointer reports Selected,
// not Highlighted. A press dragged off the control stops showing as Pressed, but shows again if
// the pointer returns before release.
SelectionState Selectable::Evaluate() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

glm::vec4 Selectable::ColorOf(SelectionState s) const {
  glm::vec4 c = colors.normalColor;
  switch (s) {
    case SelectionState::Normal: break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  // The multiplier scales alpha too: a disabled alpha of 0.5 with a multiplier of 2 gives 1.0.
  return c * colors.colorMultiplier;
}

void Selectable::ApplyTint(const glm::vec4& tint) {
  // Without a target the graphic on the same object takes the tint, as layouts expect.
  Graphic* g = targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
  if (g) g->stateTint = tint;
}

void Selectable::Transition(bool instant) {
  toTint_ = ColorOf(state_);
  // Starting from the tint now shown, not the old state's colour, keeps a change in mid-fade from
  // jumping.
  fromTint_ = tint_;
  fadeElapsed_ = 0.0;
  fadeLength_ = instant ? 0.0 : colors.fadeDuration;
  // Update skips zero-length fades, so the final tint has to be applied here.
  if (fadeLength_ <= 0.0) {
    tint_ = toTint_;
    ApplyTint(tint_);
  }
  OnStateChanged(state_, instant);
}

void Selectable::OnEnable() {
  state_ = Evaluate();
  Transition(true);
}

void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
    es->SetSelectedGameObject(nullptr);
  selected_ = false;
  state_ = SelectionState::Normal;
  tint_ = ColorOf(state_);
  ApplyTint(tint_);
}

void Selectable::Update() {
  const SelectionState s = Evaluate();
  if (s != state_) {
    state_ = s;
    Transition(false);
  }
  if (fadeLength_ > 0.0 && fadeElapsed_ < fadeLength_) {
    // Capping at the length makes the last step land exactly on the target: 0.09 + 0.016 with a
    // length of 0.1 gives k = 1.
    fadeElapsed_ = std::min(fadeLength_, fadeElapsed_ + Time::unscaledDeltaTime());
    const float k = static_cast<float>(fadeElapsed_ / fadeLength_);
    tint_ = fromTint_ + (toTint_ - fromTint_) * k;
    ApplyTint(tint_);
  }
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
}

// Release and hover are tracked even while not interactable, so no press sticks and hover is right
// once interaction returns.
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

}  // namespace engine
