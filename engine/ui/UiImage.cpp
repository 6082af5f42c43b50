/*
 * Draws a picture as one stretched quad, or as a three by three grid when it is sliced and has a
 * border.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !texture) return;
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = glm::vec2(texture->width(), texture->height());
}

void UiImage::Populate(const UiDrawContext& ctx, UiDrawList& out) {
  const glm::vec4 c = DrawColor(ctx);
  if (c.a <= 0.0f) return;
  const glm::vec2 lo = ctx.rect.min, hi = ctx.rect.max();
  // Needing a texture with a real size also keeps the divisions by texSize below from dividing by
  // zero.
  const bool sliced = type == Type::Sliced && texture && texture->width() > 0 && texture->height() > 0 &&
                      (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
  if (!sliced) {
    EmitQuad(out, ctx, lo, hi, {0, 0}, {1, 1}, c, texture);
    return;
  }
  const glm::vec2 texSize(texture->width(), texture->height());
  // Border in element units; a rectangle smaller than both borders shrinks them alike.
  glm::vec2 b0 = glm::vec2(border.x, border.y) * pixelsPerUnitMultiplier;
  glm::vec2 b1 = glm::vec2(border.z, border.w) * pixelsPerUnitMultiplier;
  const glm::vec2 size = ctx.rect.size;
  for (int axis = 0; axis < 2; ++axis) {
    const float total = b0[axis] + b1[axis];
    // Borders of 30 and 10 on a width of 20 give k = 0.5, so 15 and 5; the middle column is then
    // empty and EmitQuad drops it.
    if (total > size[axis] && total > 0.0f) {
      const float k = size[axis] / total;
      b0[axis] *= k;
      b1[axis] *= k;
    }
  }
  const float xs[4] = {lo.x, lo.x + b0.x, hi.x - b1.x, hi.x};
  const float ys[4] = {lo.y, lo.y + b0.y, hi.y - b1.y, hi.y};
  // Taken from the unscaled border: 16 pixels of a 64-pixel texture give 0.25, whatever
  // pixelsPerUnitMultiplier is.
  const float us[4] = {0.0f, border.x / texSize.x, 1.0f - border.z / texSize.x, 1.0f};
  const float vs[4] = {0.0f, border.y / texSize.y, 1.0f - border.w / texSize.y, 1.0f};
  // Neighbouring cells share the same edge values, so they meet without gaps.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      EmitQuad(out, ctx, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
               {us[col + 1], vs[row + 1]}, c, texture);
}

}  // namespace engine
