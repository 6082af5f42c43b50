#pragma once

#include <string>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// Showing, hiding and filling the panels' elements through references that may be empty (an
// element a layout leaves out) or gone.
namespace ref_ui {

template <class T>
void SetActive(const engine::Ref<T>& ref, bool active) {
  if (!ref) return;
  if constexpr (std::is_same_v<T, engine::GameObject>) {
    ref->SetActive(active);
  } else {
    ref->gameObject().SetActive(active);
  }
}

template <class T>
bool IsActive(const engine::Ref<T>& ref) {
  if (!ref) return false;
  if constexpr (std::is_same_v<T, engine::GameObject>) {
    return ref->activeSelf();
  } else {
    return ref->gameObject().activeSelf();
  }
}

inline void SetText(const engine::Ref<engine::Text>& text, const std::string& s) {
  if (text) text->text = s;
}

}  // namespace ref_ui
