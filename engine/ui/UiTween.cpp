/*
 * Each function starts a tween on the current engine that reads and writes one component value
 * through a pair of lambdas.
 */
#include "engine/ui/UiTween.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween& FadeAlpha(CanvasGroup& group, float to, double duration) {
  // Captured by value, since the lambdas outlive this call; when the Ref tests false the getter
  // yields 0 and the setter does nothing.
  Ref<CanvasGroup> ref(group);
  return Engine::Current()
      .tweens()
      .To([ref] { return ref ? ref->alpha : 0.0f; }, [ref](float a) { if (ref) ref->alpha = a; }, to, duration)
      .SetLink(group);
}

Tween& FadeColorAlpha(Graphic& graphic, float to, double duration) {
  Ref<Graphic> ref(graphic);
  return Engine::Current()
      .tweens()
      .To([ref] { return ref ? ref->color.a : 0.0f; }, [ref](float a) { if (ref) ref->color.a = a; }, to, duration)
      .SetLink(graphic);
}

Tween& MoveAnchored(RectTransform& rect, glm::vec2 to, double duration) {
  Ref<RectTransform> ref(rect);
  // The position travels as a vec3 with z at 0, which the setter drops again.
  return Engine::Current()
      .tweens()
      .To([ref] { return ref ? glm::vec3(ref->anchoredPosition, 0.0f) : glm::vec3(0.0f); },
          [ref](const glm::vec3& p) { if (ref) ref->anchoredPosition = glm::vec2(p); }, glm::vec3(to, 0.0f),
          duration)
      .SetLink(rect);
}

}  // namespace engine
