#include "My/Script/UIParts/TimeGiftButton.h"

#include "My/Script/Manager/DataManager.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

void TimeGiftButton::Start() {
  DispOrHide();
  CheckButtonEnableAndSetChargeTimeText();
}

void TimeGiftButton::Update() {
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
  if (textChargeTime) textChargeTime->text = text;
  if (canvGpButton) canvGpButton->alpha = isPassed ? 1.0f : 0.5f;
  return isPassed;
}

TimeGiftButton& BuildTimeGiftButton(engine::GameObject& parent, const ui::Layout& layout,
                                    std::function<void()> onClick) {
  engine::Button& button =
      ui::Button(parent, "OnClickGiftButton", "", layout, std::move(onClick), ui::colors::Gold, 44);
  engine::GameObject& object = button.gameObject();
  auto& gift = object.AddComponent<TimeGiftButton>();
  gift.canvGpButton = ui::Group(object);
  // The button's own label carries the time.
  gift.textChargeTime = object.transform().GetChild(0).gameObject().GetComponent<engine::Text>();
  if (gift.textChargeTime) gift.textChargeTime->color = ui::colors::Black;
  return gift;
}
