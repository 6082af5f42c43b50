/*
 * Shows the ticket count and plays a short motion on it when the count changes. Both animations
 * first put the text back at rest, start a there-and-back tween, and leave the new number to a
 * delayed ReDraw. The two tween handles are kept so that a new animation or the component's end
 * can stop what is still running.
 */
#include "My/Script/UIParts/TicketButtonArea.h"

#include "My/Script/Manager/DataManager.h"
#include "My/Script/UiKit/Icons.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTween.h"

namespace {
constexpr double AnimeSeconds = 0.3;
constexpr double RedrawAfterSeconds = 0.15;
engine::TweenManager& Tweens() {
  return engine::Engine::Current().tweens();
}
}  // namespace

// The resting position is recorded here, so the animations rely on Start having run: before that
// posTextInit_ is zero and ResetText would move the text there.
void TicketButtonArea::Start() {
  ReDraw(0);
  if (textTicket)
    if (auto* rect = textTicket->GetComponent<engine::RectTransform>()) posTextInit_ = rect->anchoredPosition;
}

void TicketButtonArea::OnDestroy() {
  Tweens().Kill(tweenMotion_);
  Tweens().Kill(tweenRedraw_);
}

// Without a DataManager the text keeps what it last showed.
void TicketButtonArea::ReDraw(int dif) {
  const DataManager* data = DataManager::Instance();
  if (textTicket && data) textTicket->text = data->GetNumOfTicketsFormattedString(dif);
}

void TicketButtonArea::ResetText() {
  Tweens().Kill(tweenMotion_);
  Tweens().Kill(tweenRedraw_);
  if (!textTicket) return;
  textTicket->transform().SetLocalScale(glm::vec3(1.0f));
  if (auto* rect = textTicket->GetComponent<engine::RectTransform>()) rect->anchoredPosition = posTextInit_;
}

void TicketButtonArea::RedrawHalfway() {
  // The new count appears at the top of the motion, real time like the motion itself.
  tweenRedraw_ = Tweens()
                     .DelayedCall(RedrawAfterSeconds, engine::BindToLife<>(*this, [this] { ReDraw(0); }))
                     .SetUpdate(true)
                     .SetLink(*this)
                     .handle();
}

void TicketButtonArea::PlusTicketWithAnime() {
  // Resetting first matters when tickets arrive in quick succession: a tween begun halfway through
  // another would take the enlarged scale as its start and return to that.
  ResetText();
  if (!textTicket) return;
  tweenMotion_ = Tweens()
                     .Scale(textTicket->transform(), glm::vec3(1.3f), AnimeSeconds)
                     .SetLoops(2, engine::LoopType::Yoyo)
                     .SetUpdate(true)
                     .handle();
  RedrawHalfway();
}

void TicketButtonArea::MinusTicketWithAnime() {
  ResetText();
  if (!textTicket) return;
  auto* rect = textTicket->GetComponent<engine::RectTransform>();
  if (!rect) return;
  // For the label built below, 80 high and resting at {40, 0}, the target is {40, -24}; the second
  // loop brings it back.
  const glm::vec2 down{posTextInit_.x, -0.3f * rect->size().y};
  tweenMotion_ = engine::MoveAnchored(*rect, down, AnimeSeconds)
                     .SetLoops(2, engine::LoopType::Yoyo)
                     .SetUpdate(true)
                     .handle();
  RedrawHalfway();
}

engine::UiImage& BuildTicketIcon(engine::GameObject& parent, const ui::Layout& layout) {
  engine::UiImage& icon = ui::Image(parent, "TicketIcon", layout, ui::colors::White);
  icon.texture = ui::TicketIcon();
  // Taps on the picture go to whatever lies behind it, such as a button that carries the icon.
  icon.raycastTarget = false;
  return icon;
}

TicketButtonArea& BuildTicketButtonArea(engine::GameObject& parent, const ui::Layout& layout) {
  engine::GameObject& area = ui::Node(parent, "TicketButtonArea", layout);
  ui::Image(area, "TicketPlate", ui::Layout::Fill(), ui::colors::Panel);
  BuildTicketIcon(area, ui::Layout::At({0.0f, 0.5f}, {66, 0}, {104, 104}));
  auto& component = area.AddComponent<TicketButtonArea>();
  // Start reaches the label only through this field, so it has to be set while the area is being
  // built.
  component.textTicket =
      ui::Label(area, "TextTicket", "", 56, ui::Layout::At({0.5f, 0.5f}, {40, 0}, {200, 80}),
                ui::colors::White, engine::TextAnchor::MiddleCenter);
  component.textTicket->outline = true;
  return component;
}
