#include "engine/render/GlTextureCache.h"

#include "engine/core/Log.h"

namespace engine::gl {

TextureCache::TextureCache() : white_(MakeTexture()) {
  const unsigned char pixel[4] = {255, 255, 255, 255};
  glBindTexture(GL_TEXTURE_2D, white_.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GLuint TextureCache::Resolve(const TexturePtr& texture) {
  if (!texture || texture->image().Empty()) return white_.id();
  auto found = entries_.find(texture->gpuId);
  // The id may come from another renderer's context: only trust it if it is ours for this Texture.
  if (found == entries_.end() || found->second.raw != texture.get() || found->second.owner.expired()) {
    TextureName name = MakeTexture();
    const GLuint id = name.id();
    entries_[id] = Entry{texture, texture.get(), std::move(name)};
    texture->gpuId = id;
    texture->gpuVersion = ~0ull;
    found = entries_.find(id);
  }
  if (texture->gpuVersion != texture->version()) {
    Upload(*texture, found->first);
    texture->gpuVersion = texture->version();
  }
  return found->first;
}

void TextureCache::Upload(const Texture& texture, GLuint name) {
  const Image& image = texture.image();
  glBindTexture(GL_TEXTURE_2D, name);
  if (image.channels != 3 && image.channels != 4) {
    Log::Warning("texture with " + std::to_string(image.channels) + " channels drawn as white");
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  } else {
    // Rows are tightly packed; an RGB row need not be a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = image.channels == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, image.channels == 4 ? GL_RGBA8 : GL_RGB8, image.width, image.height, 0,
                 format, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  // Mip levels keep textures on far or tilted surfaces calm; a picture shown 1:1 uses level 0.
  if (texture.smooth) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  texture.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.smooth ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void TextureCache::Sweep() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace engine::gl
