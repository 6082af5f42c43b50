#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// A row of buttons of which one is selected, each with its own selection marker.
class SegmentController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> btnSegItems;
  std::vector<engine::Ref<engine::GameObject>> objFocuses;
  bool isNoEventIfSelected = false;
  int selectedIndex = -1;
  std::function<void(int)> callbackOnClickSegmentItem;
  bool isStarted = false;

  void Start() override;

  // Before the control has started only the index is kept: a dialog may choose the segment in
  // its own start step, and the markers follow once this control starts.
  void SetSelectedItem(int idx);
  void OnClickSegmentItem(int n);
  void SetCallbackOnClickSegmentItem(std::function<void(int)> callback) {
    callbackOnClickSegmentItem = std::move(callback);
  }
  int NumberOfSegments() const { return static_cast<int>(btnSegItems.size()); }
  int GetSelectedIndex() const { return selectedIndex; }
  void SetButtonInteractable(int index, bool isOn);
};
