#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Tint of a control per state; the fade between them runs on real time so a paused game's
// buttons still react.
struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  double fadeDuration = 0.1;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// The shared part of buttons, sliders and input fields: interactable flag (and the canvas
// groups above), hover/press/selection tracking and the colour tint of the target graphic.
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler {
 public:
  bool interactable = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  // Interactable, enabled, and every canvas group above allows interaction.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const { return state_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override { selected_ = true; }
  void OnDeselect() override { selected_ = false; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  // Puts the state colour on screen; MultiImageButton-style controls tint more than one graphic.
  virtual void ApplyTint(const glm::vec4& tint);
  virtual void OnStateChanged(SelectionState /*state*/, bool /*instant*/) {}
  bool isPointerDown() const { return pointerDown_; }
  bool isPointerInside() const { return pointerInside_; }

 private:
  SelectionState Evaluate() const;
  glm::vec4 ColorOf(SelectionState s) const;
  void Transition(bool instant);

  SelectionState state_ = SelectionState::Normal;
  bool pointerDown_ = false, pointerInside_ = false, selected_ = false;
  glm::vec4 fromTint_{1.0f}, toTint_{1.0f}, tint_{1.0f};
  double fadeElapsed_ = 0.0, fadeLength_ = 0.0;
};

}  // namespace engine
