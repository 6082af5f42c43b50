#include "My/Script/UIParts/TimeGiftButton.h"

#include "My/Script/Manager/DataManager.h"
#include "My/Script/UiKit/Icons.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

void TimeGiftButton::Start() {
  DispOrHide();
  CheckButtonEnableAndSetChargeTimeText();
}

void TimeGiftButton::Update() {
  // Frames add up until the interval is reached and the surplus is dropped: with 0.1 second frames
  // and an interval of 0.25, every third frame refreshes.
  fCountTime += static_cast<float>(engine::Time::deltaTime());
  if (fCountTime < fIntervalTime) return;
  CheckButtonEnableAndSetChargeTimeText();
  fCountTime = 0.0f;
}

void TimeGiftButton::DispOrHide() {
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  // The gift waits until the player has graded course 1 at all; no best counts as grade 0.
  const int best = data->GetCourseBestScore(1);
  const int grade = best < 0 ? 0 : data->DetermineRank(best);
  if (grade == 0 || !data->AdsRewardOn) gameObject().SetActive(false);
}

bool TimeGiftButton::CheckButtonEnableAndSetChargeTimeText() {
  const DataManager* data = DataManager::Instance();
  if (!data) return false;
  bool isPassed = false;
  const std::string text = data->TimeStringOfGiftTimeLeft(isPassed);
  if (textChargeTime) {
    textChargeTime->text = text;
    textChargeTime->color = isPassed ? ui::colors::Black : ui::colors::White;
  }
  if (canvGpButton) canvGpButton->alpha = isPassed ? 1.0f : 0.5f;
  // Gold once the gift can be opened; a dark plate while it counts down, so the waiting button
  // reads as waiting and its time stays legible at half strength.
  if (imagePlate) imagePlate->color = isPassed ? ui::colors::Gold : ui::colors::Panel;
  return isPassed;
}

TimeGiftButton& BuildTimeGiftButton(engine::GameObject& parent, const ui::Layout& layout,
                                    std::function<void()> onClick) {
  engine::Button& button =
      ui::Button(parent, "OnClickGiftButton", "", layout, std::move(onClick), ui::colors::Gold, 36);
  engine::GameObject& object = button.gameObject();
  auto& gift = object.AddComponent<TimeGiftButton>();
  gift.canvGpButton = ui::Group(object);
  gift.imagePlate = object.GetComponent<engine::UiImage>();
  engine::UiImage& icon = ui::Image(object, "GiftIcon", ui::Layout::At({0.0f, 0.5f}, {52, 0}, {92, 92}),
                                    ui::colors::White);
  icon.texture = ui::GiftIcon();
  icon.raycastTarget = false;
  // The button's own label carries the time, beside the gift.
  gift.textChargeTime = object.transform().GetChild(0).gameObject().GetComponent<engine::Text>();
  if (gift.textChargeTime) {
    auto* rect = gift.textChargeTime->GetComponent<engine::RectTransform>();
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->sizeDelta = {-108.0f, 0.0f};
    rect->anchoredPosition = {46.0f, 0.0f};
    gift.textChargeTime->wrap = false;
  }
  return gift;
}
