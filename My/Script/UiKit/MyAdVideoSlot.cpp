/*
 * Assembles a video slot from a root object with the controller and player, a waiting label, a
 * tappable plate and a picture inside that plate. Each piece is handed to the MyAdVideoManager
 * through its fields, and the function returns that controller.
 */
#include "My/Script/UiKit/MyAdVideoSlot.h"

#include "My/Script/Manager/MyAdVideoManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VideoPlayback.h"

namespace ui {

MyAdVideoManager& MyAdVideoSlot(engine::GameObject& parent, const std::string& name, const Layout& layout,
                                bool forTovrinWall, int index) {
  engine::GameObject& root = Node(parent, name, layout);
  auto& slot = root.AddComponent<MyAdVideoManager>();
  slot.forTovrinWall = forTovrinWall;
  slot.indexOfAd = index;
  slot.videoPlayer = root.AddComponent<engine::VideoPlayback>();

  engine::Text& spinner = Label(root, "Spinner", "\xE2\x80\xA6", 90, Layout::Fill(), colors::Grey);  // …
  slot.objSpinner = spinner.gameObject();

  // The area is the button: a tap anywhere on the playing video opens its jump target.
  engine::Ref<MyAdVideoManager> ref(slot);
  // Centred with an explicit size instead of stretched, so `layout.size` has to hold the real
  // width and height.
  engine::UiImage& area = Image(root, "OnClickMyAdVideo" + std::to_string(index),
                                Layout::At({0.5f, 0.5f}, {0, 0}, layout.size), {0.0f, 0.0f, 0.0f, 1.0f});
  auto& button = area.gameObject().AddComponent<engine::Button>();
  button.targetGraphic = engine::Ref<engine::Graphic>(&area);
  // The listener holds a Ref and tests it, so a tap after the slot is gone does nothing.
  button.onClick.AddListener([ref] {
    if (ref) ref->OnClick();
  });
  slot.rectTfVideoArea = area.GetComponent<engine::RectTransform>();
  engine::GameObject& picture =
      Node(area.gameObject(), "VideoImage", Layout::At({0.5f, 0.5f}, {0, 0}, layout.size));
  auto& raw = picture.AddComponent<engine::RawImage>();
  // The picture covers the plate, so it leaves touches to the button underneath.
  raw.raycastTarget = false;
  slot.rawImage = raw;
  return slot;
}

}  // namespace ui
