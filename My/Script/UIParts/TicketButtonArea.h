#pragma once

#include <glm/vec2.hpp>
#include "engine/ui/RectLayout.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class Text;
class UiImage;
}  // namespace engine
namespace ui {
using Layout = engine::RectLayout;
}

// The ticket count display. The animations show a change that the wallet has already made.
class TicketButtonArea : public engine::Component {
 public:
  engine::Ref<engine::Text> textTicket;

  void Start() override;
  void OnDestroy() override;

  // Every caller passes 0.
  void ReDraw(int dif);
  void PlusTicketWithAnime();
  void MinusTicketWithAnime();

  const glm::vec2& initialTextPosition() const { return posTextInit_; }

 private:
  // Back to scale 1 at the initial place, the earlier animation dropped.
  void ResetText();
  void RedrawHalfway();

  glm::vec2 posTextInit_{0.0f};
  engine::TweenHandle tweenMotion_ = 0;
  engine::TweenHandle tweenRedraw_ = 0;
};

// The ticket icon with its count, placed in `parent` (title and result screens).
// The ticket's picture, wherever a number of tickets is shown.
engine::UiImage& BuildTicketIcon(engine::GameObject& parent, const ui::Layout& layout);
TicketButtonArea& BuildTicketButtonArea(engine::GameObject& parent, const ui::Layout& layout);
