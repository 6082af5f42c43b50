#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8Text.h"

namespace engine {

std::string InputField::Limited(const std::string& text) const {
  // Control characters (line breaks, tabs, escapes) have no place in a one-line field.
  std::string out;
  std::size_t units = 0;
  for (char32_t cp : DecodeUtf8(text)) {
    if (cp < 0x20 || cp == 0x7F) continue;
    const std::size_t w = cp >= 0x10000 ? 2 : 1;
    // A character that would go past the limit is dropped whole, never cut in half.
    if (characterLimit > 0 && units + w > static_cast<std::size_t>(characterLimit)) break;
    units += w;
    AppendUtf8(out, cp);
  }
  return out;
}

void InputField::SetTextWithoutNotify(const std::string& text) {
  text_ = Limited(text);
  Refresh();
}

void InputField::SetText(const std::string& text) {
  const std::string next = Limited(text);
  if (next == text_) return;
  text_ = next;
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
  const std::string shown = text_ + composition_;
  if (Text* t = textComponent.Get()) t->text = shown;
  if (Graphic* p = placeholder.Get()) p->gameObject().SetActive(shown.empty());
  if (Graphic* h = selectionHighlight.Get()) h->gameObject().SetActive(focused_ && allSelected_);
  PlaceCaret();
}

void InputField::PlaceCaret() {
  Graphic* bar = caret.Get();
  if (!bar) return;
  const bool on = focused_ && std::fmod(Time::unscaledTime() - caretSince_, 2 * CaretBlinkSeconds) < CaretBlinkSeconds;
  if (bar->gameObject().activeSelf() != on) bar->gameObject().SetActive(on);
  Text* t = textComponent.Get();
  auto* rect = bar->GetComponent<RectTransform>();
  const auto* field = GetComponent<RectTransform>();
  if (!on || !t || !rect || !field) return;
  // At the end of the text as it was last drawn: it lines up with the text's alignment.
  const float width = t->drawnSize().x, box = field->rect().size.x;
  const int column = static_cast<int>(t->alignment) % 3;
  const float end = column == 0 ? -box / 2 + width : column == 1 ? width / 2 : box / 2;
  rect->anchoredPosition.x = std::min(end + 4.0f, box / 2);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
  allSelected_ = onFocusSelectAll && !text_.empty();
  composition_.clear();
  caretSince_ = Time::unscaledTime();
  Refresh();
  if (EventSystem* es = EventSystem::current()) {
    if (es->currentSelectedGameObject() != &gameObject()) es->SetSelectedGameObject(&gameObject());
    glm::vec4 rect(0.0f);
    if (const auto* rt = GetComponent<RectTransform>()) {
      const auto c = rt->GetWorldCorners();
      const glm::vec4 b = BoundsOf(c);
      rect = {b.x, b.y, b.z - b.x, b.w - b.y};
    }
    es->SetTextInputActive(true, rect);
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  allSelected_ = false;
  // An unfinished IME composition is dropped, as it would be if the field lost the keyboard.
  composition_.clear();
  Refresh();
  if (EventSystem* es = EventSystem::current()) es->SetTextInputActive(false);
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  const Input& in = Engine::Current().input();
  std::string next = text_;
  // While the IME composes, backspace and enter belong to the composition.
  const bool composing = !in.compositionText().empty();
  int backspaces = composing ? 0 : in.backspaceCount();
  if (allSelected_ && (!in.textInput().empty() || composing || backspaces > 0)) {
    // The selection goes as a whole: replaced by what is typed, or deleted by one backspace.
    next.clear();
    if (in.textInput().empty() && !composing) --backspaces;
    allSelected_ = false;
  }
  if (!in.textInput().empty()) next = Limited(next + in.textInput());
  for (int i = 0; i < backspaces && !next.empty(); ++i) next.resize(next.size() - LastCodePointBytes(next));
  const bool changed = next != text_;
  if (changed || composition_ != in.compositionText()) caretSince_ = Time::unscaledTime();  // typing shows it
  text_ = std::move(next);
  composition_ = in.compositionText();
  Refresh();
  if (changed) onValueChanged.Invoke(text_);
  if (in.enterPressed() && !composing) DeactivateInputField();
  PlaceCaret();
}

}  // namespace engine
