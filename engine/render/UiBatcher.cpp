/*
 * Flattens the UI's quads into one vertex array and cuts it into batches wherever texture or clip
 * changes; each Build replaces the previous result.
 */
#include "engine/render/UiBatcher.h"

namespace engine {

void UiBatcher::Build(const UiDrawList& list) {
  vertices_.clear();
  batches_.clear();
  vertices_.reserve(list.quads.size() * 4);
  for (const UiQuad& q : list.quads) {
    if (q.color.a <= 0.0f) continue;
    const bool clipped = q.clip.z >= 0.0f;
    if (clipped && (q.clip.z <= 0.0f || q.clip.w <= 0.0f)) continue;
    // All unclipped quads get the same rectangle, so differing negative widths don't split a
    // batch.
    const glm::vec4 clip = clipped ? q.clip : glm::vec4(0.0f, 0.0f, -1.0f, -1.0f);
    // quadCount() is read before this quad's vertices go in, so it is the quad's own index.
    if (batches_.empty() || batches_.back().texture != q.texture || batches_.back().clip != clip)
      batches_.push_back({q.texture, clip, quadCount(), 0});
    for (int i = 0; i < 4; ++i) vertices_.push_back({q.corners[i], q.uv[i], q.color});
    ++batches_.back().quadCount;
  }
}

}  // namespace engine
