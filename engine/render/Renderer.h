#pragma once

#include <functional>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/core/Image.h"
#include "engine/render/UiDrawList.h"

namespace engine {

// Draws the frame in the engine's render step: every enabled camera by depth, then the UI.
// The host shows the frame with Present() after the engine's frame. The renderer made last is
// the current one (the game's screen capture reaches it through Current()).
class Renderer : public EngineSystem {
 public:
  using UiSource = std::function<const UiDrawList*()>;

  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* Current();

  // Asked once per frame, after the UI's layout; null or an empty list draws no UI.
  void SetUiSource(UiSource source) { uiSource_ = std::move(source); }
  // Drawn over the UI (the host's developer overlays); asked once per frame like the UI.
  void SetOverlaySource(UiSource source) { overlaySource_ = std::move(source); }
  // The UI of the scene held for its activation, for a renderer that gets it ready behind the
  // fade; null while it is not laid out yet.
  void SetHeldUiSource(UiSource source) { heldUiSource_ = std::move(source); }

  // Shows the frame drawn last (swap).
  virtual void Present() = 0;
  // The frame drawn last as RGB, rows from the top; false (and an empty image) when there is none.
  virtual bool Capture(Image& out) = 0;
  // PNG, or JPEG when the file ends in .jpg/.jpeg; false with a log line when not written.
  bool SaveScreenshot(const std::string& file);
  // Off for frames nobody will see (of several run within one of the browser's animation frames,
  // only the last shows): the frame's work goes on, its picture is not drawn or presented.
  void SetDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }

 protected:
  const UiDrawList* CurrentUi() const { return uiSource_ ? uiSource_() : nullptr; }
  const UiDrawList* CurrentOverlay() const { return overlaySource_ ? overlaySource_() : nullptr; }
  bool HasHeldUiSource() const { return static_cast<bool>(heldUiSource_); }
  const UiDrawList* HeldUi() const { return heldUiSource_ ? heldUiSource_() : nullptr; }

 private:
  UiSource uiSource_;
  UiSource overlaySource_;
  UiSource heldUiSource_;
  bool drawing_ = true;
};

}  // namespace engine
