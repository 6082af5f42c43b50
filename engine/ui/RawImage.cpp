/*
 * Emits one tinted quad over the element's rectangle, turning uvRect's width and height into a far
 * corner.
 */
#include "engine/ui/RawImage.h"

namespace engine {

void RawImage::Populate(const UiDrawContext& ctx, UiDrawList& out) {
  const glm::vec4 c = DrawColor(ctx);
  if (c.a <= 0.0f) return;
  EmitQuad(out, ctx, ctx.rect.min, ctx.rect.max(), {uvRect.x, uvRect.y},
           {uvRect.x + uvRect.z, uvRect.y + uvRect.w}, c, texture);
}

}  // namespace engine
