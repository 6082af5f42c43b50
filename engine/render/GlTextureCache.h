#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/GlObjects.h"
#include "engine/render/Texture.h"

namespace engine::gl {

// GL textures for the engine's Textures: uploaded when first drawn and again when the picture's
// version moves; released once the Texture itself is gone.
class TextureCache {
 public:
  TextureCache();
  // The GL texture to bind; a white one for null or empty pictures.
  GLuint Resolve(const TexturePtr& texture);
  // Resolve in steps, for uploads spread over frames: a picture with mip levels goes up in two
  // calls, the picture itself and then its levels. True once all of it is on the GPU. A texture
  // drawn between the two steps gets its levels at once.
  bool UploadStep(const TexturePtr& texture);
  // True when the texture's current picture is on the GPU already (null and empty ones need none).
  bool IsCurrent(const TexturePtr& texture) const;
  // Drops the GL textures of Textures that no longer exist.
  void Sweep();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Texture> owner;
    const Texture* raw = nullptr;
    TextureName name;
    bool levelsPending = false;  // the picture is up, its mip levels not yet
  };
  // The entry of this Texture, made if there is none; null for a picture that needs no upload.
  Entry* EntryFor(const TexturePtr& texture, GLuint& id);
  void Upload(Texture& texture, GLuint name, bool withLevels);
  // The mip levels, made in the texture's own pixels unless it keeps them: their last use.
  void UploadLevels(Texture& texture, GLuint name);
  void FinishLevels(Entry& entry, GLuint name, Texture& texture);

  TextureName white_;
  std::unordered_map<GLuint, Entry> entries_;
};

}  // namespace engine::gl
