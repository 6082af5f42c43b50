/*
 * Maps a rectangle through the world matrix into a screen quad that carries its own texture
 * coordinates and clip.
 */
#include "engine/ui/UiDrawContext.h"

namespace engine {

void EmitQuad(UiDrawList& out, const UiDrawContext& ctx, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo,
              glm::vec2 uvHi, const glm::vec4& color, const TexturePtr& texture) {
  // Drops empty or inverted spans, such as the strip of a sliced image whose border is 0.
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  const auto corners = Corners(ctx.world, lo, hi);
  if (!ctx.clip.Overlaps(BoundsOf(corners))) return;
  UiQuad& q = out.quads.emplace_back();
  for (int i = 0; i < 4; ++i) q.corners[i] = corners[i];
  q.uv[0] = uvLo;
  q.uv[1] = {uvLo.x, uvHi.y};
  q.uv[2] = uvHi;
  q.uv[3] = {uvHi.x, uvLo.y};
  q.color = color;
  q.texture = texture;
  q.clip = ctx.clip.AsQuadClip();
}

}  // namespace engine
