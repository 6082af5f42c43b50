/*
 * Turns button clicks into a selected index, moves the focus marker to match and then tells the
 * callback. Selecting from code through SetSelectedItem moves the marker without calling back.
 */
#include "My/Script/UIParts/SegmentController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

void SegmentController::Start() {
  isStarted = true;
  for (int i = 0; i < NumberOfSegments(); ++i) {
    // The index is captured by value, so each button keeps its own number after the loop ends.
    if (engine::Button* button = btnSegItems[static_cast<std::size_t>(i)].Get())
      button->onClick.AddListener(engine::BindToLife<>(*this, [this, i] { OnClickSegmentItem(i); }));
  }
  if (selectedIndex >= 0) SetSelectedItem(selectedIndex);
}

void SegmentController::SetSelectedItem(int idx) {
  selectedIndex = idx;
  if (!isStarted) return;
  // An index without a marker, such as -1, switches every marker off.
  for (std::size_t i = 0; i < objFocuses.size(); ++i)
    if (engine::GameObject* focus = objFocuses[i].Get()) focus->SetActive(static_cast<int>(i) == idx);
}

void SegmentController::OnClickSegmentItem(int n) {
  if (isNoEventIfSelected && n == selectedIndex) return;
  SetSelectedItem(n);
  // Runs after the selection, so GetSelectedIndex already returns n inside the callback.
  if (callbackOnClickSegmentItem) callbackOnClickSegmentItem(n);
}

void SegmentController::SetButtonInteractable(int index, bool isOn) {
  if (index < 0 || index >= NumberOfSegments()) return;
  if (engine::Button* button = btnSegItems[static_cast<std::size_t>(index)].Get())
    button->interactable = isOn;
}
