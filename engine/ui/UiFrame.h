#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/UiDrawList.h"
#include "engine/ui/UiDrawContext.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Scene;

// One frame's resolved UI: every active element's screen rectangle, in draw order (canvases by
// sortingOrder, then hierarchy order), with its canvas-group alpha, clip and pointer gating.
// Pointers in it are valid until the end of the frame it was built in.
class UiFrame {
 public:
  struct Element {
    Graphic* graphic = nullptr;
    UiDrawContext ctx;
    glm::vec4 bounds{0.0f};  // screen box of the rectangle
    bool blocksRaycasts = true;
    int canvas = 0;
  };
  struct Node {  // every active object with a RectTransform
    GameObject* object = nullptr;
    glm::mat3 world{1.0f};
    UiRect rect;
  };
  struct CanvasEntry {
    Canvas* canvas = nullptr;
    bool receivesPointer = false;
  };

  // Scenes held before their activation are walked as if they ran (their objects' own flags).
  void Build(const std::vector<Scene*>& scenes, bool held = false);
  void Draw(UiDrawList& out) const;
  // Top-most element under the point that catches the pointer, or null.
  const Element* Raycast(glm::vec2 screen) const;

  bool valid() const { return valid_; }
  void Invalidate() { valid_ = false; }
  const std::vector<Element>& elements() const { return elements_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<CanvasEntry>& canvases() const { return canvases_; }

 private:
  struct Inherited {
    glm::mat3 world{1.0f};
    UiRect rect;
    float alpha = 1.0f;
    bool blocks = true;
    UiClip clip;
    float scale = 1.0f;
    int canvas = 0;
  };
  void Visit(GameObject& object, const Inherited& parent, bool isCanvasRoot);
  static void FindCanvases(GameObject& object, std::vector<Canvas*>& out);

  std::vector<Element> elements_;
  std::vector<Node> nodes_;
  std::vector<CanvasEntry> canvases_;
  bool valid_ = false;
};

}  // namespace engine
