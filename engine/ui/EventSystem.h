#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiFrame.h"

namespace engine {

class Engine;
class FontLibrary;

// The UI's part of the frame loop. Before the components' Update it lays the UI out and routes
// the primary pointer to the top-most raycast target (press, release, click, drag, enter,
// exit, selection); after LateUpdate it lays out again and builds the draw list the renderer
// paints. The mouse wheel goes to the scroll handler under the pointer. It also answers whether a pointer is
// over the UI, so a tap on a button never throws a ball. One exists while the game runs; current() reaches
// it.
class EventSystem final : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  static EventSystem* current();

  void PreUpdate() override;
  void PostLateUpdate() override;
  void EndFrame() override;
  // Its texts all written.
  bool ReadyToShow(const Scene& held) const override { return &held == heldScene_ && heldDone_; }

  // This frame's quads, back to front.
  const UiDrawList& drawList() const { return drawList_; }
  // The quads of the scene waiting for its activation, once all its texts are written (null
  // before then, and without a held scene): a renderer gets their pictures ready behind the fade.
  const UiDrawList* heldDrawList() const { return heldScene_ && heldDone_ ? &heldDrawList_ : nullptr; }

  // The mouse (primary pointer) / a touch by finger id is over a UI graphic that catches the
  // pointer, on a canvas whose raycaster is on.
  bool IsPointerOverGameObject();
  bool IsPointerOverGameObject(int fingerId);
  // The object of the top-most graphic under a screen point, or null.
  GameObject* RaycastAt(glm::vec2 screen);

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* object);

  // For the state dump: names of buttons a player could press now (active, enabled,
  // interactable, no non-interactable canvas group above, not covered where a press would land
  // by another graphic, such as a full-screen ad), in hierarchy order.
  std::vector<std::string> ActiveButtonNames();
  // For script taps: centre in screen pixels of the top-most active UI object with that name.
  std::optional<glm::vec2> LocateActiveUi(std::string_view name);
  // The layout the next input is routed through (laid out now if nothing was yet).
  const UiFrame& CurrentLayout() {
    EnsureFrame();
    return frame_;
  }

  FontLibrary& fonts();

  // Set by the host to start and stop the platform's text input (SDL_StartTextInput) while an
  // input field has focus; rect is the field in screen pixels (x, y, width, height,
  // bottom-left origin) for placing the IME's candidate window. Headless runs leave it unset.
  std::function<void(bool active, const glm::vec4& rect)> textInputHook;
  void SetTextInputActive(bool active, const glm::vec4& rect = glm::vec4(0.0f));

  // Pixels a press must move before it becomes a drag.
  float dragThreshold = 10.0f;

 private:
  void EnsureFrame();
  void Press(glm::vec2 position);
  void Release(glm::vec2 position);
  void Move(glm::vec2 position);
  void Scroll(glm::vec2 position, glm::vec2 notches);
  void UpdateHover(GameObject* hit);
  // Presses the top-most pressable button with that key role, if any.
  void PressKeyButton(Button::KeyRole role);
  // Writes texts of the scene waiting for its activation (built during a fade-out), as many as
  // the frame's preparation budget allows, so that its first shown frame finds them written.
  void PrepareHeldScene();

  // The layout of the frame drawn last serves the next frame's input, as the player saw it,
  // unless objects came, went or switched since (or the screen changed size).
  void BuildFrame();
  bool FrameStillHolds() const;

  Engine& engine_;
  UiFrame frame_;
  std::uint64_t frameVersion_ = 0;
  glm::ivec2 frameScreen_{0};
  UiDrawList drawList_;
  std::unique_ptr<FontLibrary> fonts_;
  const Scene* heldScene_ = nullptr;  // compared, never followed
  std::size_t heldNext_ = 0;          // its next element to prepare
  bool heldDone_ = false;             // every text of it written: nothing more to lay out
  UiDrawList heldDrawList_;           // its quads, made once its texts are written

  PointerEventData pointer_;
  bool pressed_ = false;
  bool eligibleForClick_ = false;
  Ref<GameObject> press_, drag_, selected_;
  std::vector<Ref<GameObject>> hovered_;
  glm::vec2 lastPosition_{0.0f};
  bool textInputActive_ = false;
};

}  // namespace engine
