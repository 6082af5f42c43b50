/*
 * Turns anchors, pivot and offsets, with the Transform's scale and z rotation, into a rectangle in
 * the element's own space and a matrix out of it. Resolve does one step against a given parent
 * rectangle; ResolveWorld recurses up to the root canvas and multiplies the steps on the way back.
 * The point and rectangle queries build on ResolveWorld and cache nothing, so each call walks the
 * ancestors again.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Stretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  anchoredPosition = glm::vec2(0.0f);
  sizeDelta = glm::vec2(0.0f);
}

void RectTransform::Resolve(const UiRect& parentRect, UiRect& out, glm::mat3& toParent) const {
  const glm::vec2 span = anchorMax - anchorMin;
  const glm::vec2 size = parentRect.size * span + sizeDelta;
  // The pivot's share of the anchor span. With a parent from -100 to 100, anchors 0 to 1, pivot
  // 0.5 and sizeDelta -20, the size is 180, the reference 0 and out.min -90.
  const glm::vec2 reference = parentRect.min + parentRect.size * (anchorMin + span * pivot);
  out.size = size;
  out.min = -pivot * size;
  const Transform& t = transform();
  const glm::vec3 scale = t.localScale();
  toParent = Translate2(reference + anchoredPosition);
  // Most UI never rotates; the euler conversion is the costly part of a layout step.
  if (t.localRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    const float angle = t.localEulerAngles().z;
    if (angle != 0.0f) toParent = toParent * Rotate2(glm::radians(angle));
  }
  // Multiplied last so that scale acts first, then rotation, both about the pivot at the origin,
  // and the move comes after.
  toParent = toParent * Scale2({scale.x, scale.y});
}

void RectTransform::ResolveWorld(UiRect& out, glm::mat3& world) const {
  // A root canvas takes its rectangle from the canvas; its own anchors play no part.
  if (const Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
    out = canvas->RootRect();
    world = canvas->RootMatrix();
    return;
  }
  // Objects without a rectangle in between are passed through, as if they were not there.
  const RectTransform* parent = nullptr;
  for (GameObject* o = gameObject().parentObject(); o && !parent; o = o->parentObject())
    parent = o->GetComponent<RectTransform>();
  UiRect parentRect{{0.0f, 0.0f}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
  glm::mat3 parentWorld(1.0f);
  if (parent) parent->ResolveWorld(parentRect, parentWorld);
  glm::mat3 toParent;
  Resolve(parentRect, out, toParent);
  world = parentWorld * toParent;
}

UiRect RectTransform::rect() const {
  UiRect r;
  glm::mat3 m;
  ResolveWorld(r, m);
  return r;
}

glm::mat3 RectTransform::worldMatrix() const {
  UiRect r;
  glm::mat3 m;
  ResolveWorld(r, m);
  return m;
}

std::array<glm::vec2, 4> RectTransform::GetWorldCorners() const {
  UiRect r;
  glm::mat3 m;
  ResolveWorld(r, m);
  return Corners(m, r.min, r.max());
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screen) const {
  return Apply(glm::inverse(worldMatrix()), screen);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
  UiRect r;
  glm::mat3 m;
  ResolveWorld(r, m);
  return r.Contains(Apply(glm::inverse(m), screen));
}

}  // namespace engine
