#pragma once

#include "engine/ui/Button.h"

// A button whose press, hover and disabled colours tint every picture and text beneath it
// (itself included), so an icon and its caption dim together with the plate.
class MultiImageButton : public engine::Button {
 protected:
  void ApplyTint(const glm::vec4& tint) override;
};
