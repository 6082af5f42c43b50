#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A one-line text entry (the player's display name, a gift code). A click focuses it; typed
// text and the IME's composition (shown in place until committed) come from Input; enter, or a
// press anywhere else, ends the edit with onEndEdit(text). The platform's text input is on only
// while a field has focus.
class InputField : public Selectable, public PointerClickHandler {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while there is nothing to show
  // Longest text in UTF-16 units, the unit the game and the server count names in (a character
  // of the basic plane is one); 0 = no limit.
  int characterLimit = 0;
  // Focusing selects the whole text, so that the first key typed replaces it and the first
  // backspace clears it, as a phone's text field does; `selectionHighlight` shows meanwhile.
  bool onFocusSelectAll = true;
  Ref<Graphic> selectionHighlight;
  // A thin bar after the text that blinks while the field has focus, so the player sees where
  // typing goes (a child of the field, anchored at its middle).
  Ref<Graphic> caret;
  static constexpr double CaretBlinkSeconds = 0.53;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the limit); onValueChanged runs when it differs.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  bool isFocused() const { return focused_; }
  bool isAllSelected() const { return allSelected_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnDeselect() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::string Limited(const std::string& text) const;
  void Refresh();
  void PlaceCaret();

  std::string text_;
  std::string composition_;
  bool focused_ = false;
  bool allSelected_ = false;
  double caretSince_ = 0.0;  // when the caret last started a blink (typing restarts it)
};

}  // namespace engine
