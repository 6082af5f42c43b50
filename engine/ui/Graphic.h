#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiKind.h"

namespace engine {

class RectTransform;

// Something the UI draws: an image, a raw texture, a text. It needs a RectTransform on its
// object. Its colour is the layout's; controls and effects tint on top so they never overwrite
// what the scene set.
class Graphic : public Component {
 public:
  Graphic() { SetKindTag(static_cast<std::uint8_t>(UiKind::Graphic)); }
  glm::vec4 color{1.0f};
  // Catches the pointer (and so blocks what lies beneath).
  bool raycastTarget = true;
  // Set by controls for their pressed/disabled colours (multiplied with color).
  glm::vec4 stateTint{1.0f};
  // Set by text effects for fades (multiplied with the alpha).
  float effectAlpha = 1.0f;

  RectTransform* rectTransform() const;

  // Appends this frame's quads.
  virtual void Populate(const UiDrawContext& ctx, UiDrawList& out) = 0;
  // Whether a point in the element's own space hits it.
  virtual bool HitsLocal(glm::vec2 local, const UiRect& rect) const { return rect.Contains(local); }

 protected:
  glm::vec4 DrawColor(const UiDrawContext& ctx) const {
    glm::vec4 c = color * stateTint;
    c.a *= ctx.alpha * effectAlpha;
    return c;
  }
};

}  // namespace engine
