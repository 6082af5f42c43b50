#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class EventSystem;

// What a player sees of the UI this frame, element by element in drawing order: the state
// dump's `ui` list, read by the layout checks. Rectangles are screen pixels with the origin at
// the top left (as a screenshot shows them), cut to the scroll viewport they sit in.
struct UiItem {
  std::string name;
  std::string kind;  // "text", "button", "image", "toggle", "slider", "input"
  glm::vec4 rect{0.0f};  // x, y, width, height
  // Texts only: what they read, the cap height drawn in pixels, and whether they do not fit
  // (cut by their rectangle or a viewport, or shrunk below their set size).
  std::string text;
  int px = 0;
  bool clipped = false;
  // Code points no font could draw (each shows as a box).
  std::vector<char32_t> missingGlyphs;
  // Its size on screen against its canvas's scale: 1 at rest, else mid-animation (a pop, a zoom).
  float scale = 1.0f;
  // A control a tap reaches: enabled, interactable and not wholly covered.
  bool interactable = false;
};

// Lays the UI out as the next frame's input would see it and lists it.
std::vector<UiItem> UiInventory(EventSystem& events);

}  // namespace engine
