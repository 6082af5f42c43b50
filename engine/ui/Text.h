#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// A text drawn with the system fonts (Japanese and Latin mixed freely). It is rasterised at
// the canvas's pixel scale into a white coverage texture and tinted when drawn, so colour and
// fade changes cost nothing; only a change of text, size, style or rectangle width renders
// again. Drawn under the fill, the outline is a second texture stroked by SDL_ttf; colour emoji
// lie over it on a third.
class Text final : public Graphic {
 public:
  std::string text;
  int fontSize = 32;          // canvas units
  std::string font;           // "" = the default faces; else a fontconfig name or a file
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;           // break lines at the rectangle's width
  float lineSpacing = 1.0f;
  bool outline = false;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 2.0f;  // canvas units
  // Shrink the size (down to bestFitMinSize) until the text fits the rectangle.
  bool bestFit = false;
  int bestFitMinSize = 10;
  int bestFitMaxSize = 0;     // 0 = fontSize
  // A line that does not wrap and is still too wide for the rectangle (at the smallest best
  // fit) is cut and ends in "…", so a long name never runs into what stands beside it.
  bool ellipsis = false;

  void Populate(const UiDrawContext& ctx, UiDrawList& out) override;

  // Renders now if anything changed, for a canvas scale and a rectangle size in canvas units
  // (the draw pass does this itself). False when no font is available.
  bool Rebuild(float canvasScale, glm::vec2 rectSize);

  // The fill texture (null while the text is empty) and its size in pixels.
  const TexturePtr& texture() const { return fill_; }
  const TexturePtr& outlineTexture() const { return stroke_; }
  // Colour emoji, drawn over the fill as they are (null when the text has none).
  const TexturePtr& colorTexture() const { return color_; }
  glm::ivec2 pixelSize() const;
  // Pixels of outline room around the text on every side of that texture.
  int padding() const { return padding_; }
  int lineCount() const { return lines_; }
  // The size drawn in canvas units after best fit.
  int renderedFontSize() const { return renderedSize_; }
  // The size of the drawn block in canvas units (without outline room), as last rasterised.
  glm::vec2 drawnSize() const;
  // What is drawn: the text, or its cut with "…".
  const std::string& shownText() const { return shown_; }
  // How many times the text has been rasterised (each costs a TTF render).
  int rasterCount() const { return rasterCount_; }

 private:
  struct Key {
    std::string text, font;
    int px = 0, outlinePx = 0, wrapPx = 0, minPx = 0, fitHeightPx = 0, align = 0;
    bool bold = false, bestFit = false, ellipsis = false;
    float lineSpacing = 1.0f;
    bool operator==(const Key&) const = default;
  };

  Key built_;
  bool hasBuilt_ = false;
  TexturePtr fill_, stroke_, color_;
  std::string shown_;
  float scale_ = 1.0f;  // the canvas scale of the last rasterisation
  int padding_ = 0;
  int lines_ = 0;
  int renderedSize_ = 0;
  int rasterCount_ = 0;
};

}  // namespace engine
