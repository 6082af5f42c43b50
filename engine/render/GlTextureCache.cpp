#include "engine/render/GlTextureCache.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"

namespace engine::gl {
namespace {
// One row of the next mip level from the two rows above it; C is the channel count when known
// at compile time (0: given as c). Columns whose pair lies inside the row take the straight
// path, which the compiler unrolls per channel; the rest clamp to the last column. The output
// may be the input's own row 0, or lie before both rows: each texel is written after the texels
// it is made of are read, and never over one still to be read.
template <int C>
void HalveRow(const std::uint8_t* r0, const std::uint8_t* r1, int inWidth, std::uint8_t* o, int outWidth,
              int c) {
  if constexpr (C > 0) c = C;
  const int paired = std::min(outWidth, inWidth / 2);
  for (int x = 0; x < paired; ++x, o += c) {
    const std::uint8_t* a = r0 + 2 * x * c;
    const std::uint8_t* d = r1 + 2 * x * c;
    for (int k = 0; k < c; ++k) o[k] = static_cast<std::uint8_t>((a[k] + a[c + k] + d[k] + d[c + k] + 2) / 4);
  }
  for (int x = paired; x < outWidth; ++x, o += c) {
    const int x0 = std::min(2 * x, inWidth - 1), x1 = std::min(2 * x + 1, inWidth - 1);
    for (int k = 0; k < c; ++k)
      o[k] = static_cast<std::uint8_t>(
          (r0[x0 * c + k] + r0[x1 * c + k] + r1[x0 * c + k] + r1[x1 * c + k] + 2) / 4);
  }
}

// The next mip level of a w × h picture with c channels into `out`, which may be `in` itself:
// each texel the mean of the (up to) 2×2 texels above it, sizes halved and rounded down as GL's
// levels are; an odd last row or column joins the pair before it. Rows go top to bottom, so a
// level made in place only overwrites rows already read.
void HalveInto(const std::uint8_t* in, int w, int h, int c, std::uint8_t* out) {
  const int ow = std::max(w / 2, 1), oh = std::max(h / 2, 1);
  const std::size_t inRow = static_cast<std::size_t>(w) * c, outRow = static_cast<std::size_t>(ow) * c;
  for (int y = 0; y < oh; ++y) {
    const std::uint8_t* r0 = in + std::min(2 * y, h - 1) * inRow;
    const std::uint8_t* r1 = in + std::min(2 * y + 1, h - 1) * inRow;
    std::uint8_t* o = out + y * outRow;
    if (c == 4)
      HalveRow<4>(r0, r1, w, o, ow, c);
    else if (c == 3)
      HalveRow<3>(r0, r1, w, o, ow, c);
    else if (c == 1)
      HalveRow<1>(r0, r1, w, o, ow, c);
    else
      HalveRow<0>(r0, r1, w, o, ow, c);
  }
}

// The GL formats of a picture with this many channels; false for a count the cache cannot draw.
// Coverage goes up as one red channel that the sampler reads as white with that alpha: the same
// colours as white RGBA in a quarter of the storage.
bool PixelFormat(int channels, GLenum& format, GLint& internal) {
  switch (channels) {
    case 1:
      format = GL_RED;
      internal = GL_R8;
      return true;
    case 3:
      format = GL_RGB;
      internal = GL_RGB8;
      return true;
    case 4:
      format = GL_RGBA;
      internal = GL_RGBA8;
      return true;
    default:
      return false;
  }
}
}  // namespace

TextureCache::TextureCache() : white_(MakeTexture()) {
  const unsigned char pixel[4] = {255, 255, 255, 255};
  glBindTexture(GL_TEXTURE_2D, white_.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::Entry* TextureCache::EntryFor(const TexturePtr& texture, GLuint& id) {
  auto found = entries_.find(texture->gpuId);
  // The id may come from another renderer's context: only trust it if it is ours for this Texture.
  const bool ours =
      found != entries_.end() && found->second.raw == texture.get() && !found->second.owner.expired();
  // A picture on the GPU already may have let its CPU copy go.
  if (ours && texture->gpuVersion == texture->version()) {
    id = found->first;
    return &found->second;
  }
  if (texture->image().Empty()) return nullptr;
  if (!ours) {
    TextureName name = MakeTexture();
    const GLuint made = name.id();
    entries_[made] = Entry{texture, texture.get(), std::move(name)};
    texture->gpuId = made;
    texture->gpuVersion = ~0ull;
    found = entries_.find(made);
  }
  id = found->first;
  return &found->second;
}

GLuint TextureCache::Resolve(const TexturePtr& texture) {
  if (!texture) return white_.id();
  GLuint id = 0;
  Entry* entry = EntryFor(texture, id);
  if (!entry) return white_.id();
  if (texture->gpuVersion != texture->version()) {
    Upload(*texture, id, true);
    entry->levelsPending = false;
    texture->gpuVersion = texture->version();
    texture->PixelsUploaded();
  } else if (entry->levelsPending) {
    FinishLevels(*entry, id, *texture);
  }
  return id;
}

bool TextureCache::UploadStep(const TexturePtr& texture) {
  if (!texture) return true;
  GLuint id = 0;
  Entry* entry = EntryFor(texture, id);
  if (!entry) return true;
  if (texture->gpuVersion == texture->version()) {
    if (entry->levelsPending) FinishLevels(*entry, id, *texture);
    return true;
  }
  const Image& image = texture->image();
  GLenum format = 0;
  GLint internal = 0;
  const bool withLevels = texture->smooth && texture->mipmaps && PixelFormat(image.channels, format, internal);
  Upload(*texture, id, !withLevels);
  texture->gpuVersion = texture->version();
  entry->levelsPending = withLevels;
  if (!withLevels) texture->PixelsUploaded();
  return !withLevels;
}

void TextureCache::FinishLevels(Entry& entry, GLuint name, Texture& texture) {
  UploadLevels(texture, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  entry.levelsPending = false;
  texture.PixelsUploaded();
}

bool TextureCache::IsCurrent(const TexturePtr& texture) const {
  if (!texture) return true;
  const auto found = entries_.find(texture->gpuId);
  if (found == entries_.end() || found->second.raw != texture.get() || found->second.owner.expired())
    return texture->ready() && texture->image().Empty();
  return texture->gpuVersion == texture->version() && !found->second.levelsPending;
}

void TextureCache::UploadLevels(Texture& texture, GLuint name) {
  const Image& image = texture.image();
  GLenum format = 0;
  GLint internal = 0;
  if (!PixelFormat(image.channels, format, internal) || image.Empty()) return;
  glBindTexture(GL_TEXTURE_2D, name);
#ifdef __EMSCRIPTEN__
  // The browser's GL runs on the device's GPU: it makes the levels of what went up as level 0,
  // up to the highest level allowed when it is asked.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  glGenerateMipmap(GL_TEXTURE_2D);
  return;
#endif
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A picture let go once it is up is halved in its own pixels, level after level; one kept for
  // its readers is halved into a buffer of its first level's size.
  int w = image.width, h = image.height;
  const int c = image.channels;
  std::vector<std::uint8_t> copy;
  std::uint8_t* level = texture.PixelsToUseUp();
  const std::uint8_t* from = image.pixels.data();
  if (!level) {
    copy.resize(static_cast<std::size_t>(std::max(w / 2, 1)) * std::max(h / 2, 1) * c);
    level = copy.data();
  }
  for (GLint n = 1; w > 1 || h > 1; ++n) {
    HalveInto(from, w, h, c, level);
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
    glTexImage2D(GL_TEXTURE_2D, n, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level);
    from = level;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void TextureCache::Upload(Texture& texture, GLuint name, bool withLevels) {
  const Image& image = texture.image();
  glBindTexture(GL_TEXTURE_2D, name);
  // The sampling comes first: the driver sizes the texture's storage by the filter it finds at
  // the first picture. Told of the mip levels only later, it keeps the picture in storage of its
  // own and copies everything into a new one at the first draw: for a court floor 2 MB more
  // while the next scene is got ready.
  const bool levels = texture.smooth && texture.mipmaps;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  levels ? GL_LINEAR_MIPMAP_LINEAR : texture.smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.smooth ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  GLenum format = 0;
  GLint internal = 0;
  // A name reused for another picture starts from the plain reading of its channels.
  const GLint coverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  const GLint plain[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
#ifdef __EMSCRIPTEN__
  // WebGL has no swizzles: coverage goes up as white with that alpha.
  (void)coverage;
  (void)plain;
  std::vector<std::uint8_t> white;
  const std::uint8_t* pixels = image.pixels.data();
  if (image.channels == 1) {
    white.assign(image.pixels.size() * 4, 255);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) white[i * 4 + 3] = image.pixels[i];
    pixels = white.data();
  }
#else
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, image.channels == 1 ? coverage : plain);
  const std::uint8_t* pixels = image.pixels.data();
#endif
  if (!PixelFormat(image.channels, format, internal)) {
    Log::Warning("texture with " + std::to_string(image.channels) + " channels drawn as white");
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  } else {
    // Rows are tightly packed; an RGB or coverage row need not be a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    if (image.channels == 1) {
      format = GL_RGBA;
      internal = GL_RGBA8;
    }
#endif
    glTexImage2D(GL_TEXTURE_2D, 0, internal, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Mip levels keep textures on far or tilted surfaces calm; a picture shown 1:1 uses level 0.
    // They are made here rather than by glGenerateMipmap, which on a software rasteriser waits
    // for the frame drawn so far and then renders every level: 100 ms and more for one small
    // picture, a freeze at every scene's first frame. Until they come (a later step), the
    // picture alone is a complete texture.
    if (levels && withLevels) UploadLevels(texture, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels && withLevels ? 1000 : 0);
  }
}

void TextureCache::Sweep() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace engine::gl
