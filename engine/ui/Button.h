#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A press and a release over the same button, while it is interactable, runs onClick.
class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<> onClick;

  // The key that presses this button while it is the top-most pressable one of its role: Escape
  // for a dialog's close button (or the stage's pause and resume), Return and Space for the
  // button a dialog emphasises, all three for the safe choice of a confirmation whose other
  // button destroys something.
  enum class KeyRole { None, Cancel, Submit, SubmitAndCancel };
  KeyRole keyRole = KeyRole::None;

  void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine
