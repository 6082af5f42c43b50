/*
 * Binds six segment controls and the tab buttons to choices held by DataManager, and starts a
 * stage or a custom course from them. DoStartDialog wires the segments and Draw the tabs;
 * DoDialogShown then sets isShown, which lets later tab changes click. A selection goes straight
 * to DataManager, and the start handlers read it back from there, not from the controls. Starting
 * and closing both call SaveDataToDisk before the dialog is hidden.
 */
#include "My/Script/Controller/TrainingDialogController.h"

#include <algorithm>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/TabButton.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {
void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}
void FadeOutTitleMusic() {
  if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBGMTitle();
}
// Each segment handler stores its choice and clicks.
void StoreChoice(void (DataManager::*setter)(int), int index) {
  // `setter` points to a DataManager member, so one helper serves all six handlers. The click
  // plays even when there is no DataManager.
  if (DataManager* data = DataManager::Instance()) (data->*setter)(index);
  PlaySE(SEID::Ka);
}
// A stored index outside its table falls back to the first entry.
template <class Table>
int Pick(const Table& table, int index) {
  // The range is checked while index is still signed: -1 and table.size() both give entry 0, so
  // the table must not be empty.
  return table[index >= 0 && index < static_cast<int>(table.size()) ? static_cast<std::size_t>(index) : 0];
}
}  // namespace

void TrainingDialogController::DoStartDialog() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  struct Binding {
    engine::Ref<SegmentController>& seg;
    void (TrainingDialogController::*handler)(int);
    int stored;
  };
  const Binding bindings[] = {
      {segTimeLimit, &TrainingDialogController::OnSelectTimeLimit, data->LastSelectedTimeLimitIndex},
      {segBaseScore, &TrainingDialogController::OnSelectBaseScore, data->LastSelectedBaseScoreIndex},
      {segType, &TrainingDialogController::OnSelectStageType, data->LastSelectedStageTypeIndex},
      {segCustomStage1, &TrainingDialogController::OnSelectCustomStage1, data->LastCustomStage1Index},
      {segCustomStage2, &TrainingDialogController::OnSelectCustomStage2, data->LastCustomStage2Index},
      {segCustomStage3, &TrainingDialogController::OnSelectCustomStage3, data->LastCustomStage3Index},
  };
  for (const Binding& b : bindings) {
    if (!b.seg) continue;
    // The callback outlives the bindings array, so the handler is copied; capturing `b` by
    // reference would dangle.
    auto handler = b.handler;
    b.seg->SetCallbackOnClickSegmentItem(
        engine::BindToLife<int>(*this, [this, handler](int index) { (this->*handler)(index); }));
    b.seg->SetSelectedItem(b.stored);
  }
  // Time limit and base score are left out because they do not choose a stage type, so nothing in
  // them is locked.
  for (auto* seg : {segType.Get(), segCustomStage1.Get(), segCustomStage2.Get(), segCustomStage3.Get()})
    if (seg) SetTypeButtonsInteractable(*seg);
}

void TrainingDialogController::SetTypeButtonsInteractable(SegmentController& seg) {
  const DataManager* data = DataManager::Instance();
  // Segment i stands for type i + 1. With appearedStageType 3, segments 0 to 2 are enabled; with
  // 0, max still keeps segment 0 open.
  const int met = std::max(data ? data->appearedStageType : 0, 1);
  for (int i = 0; i < seg.NumberOfSegments(); ++i) {
    seg.SetButtonInteractable(i, i < met);
    // The letter fades with its plate, so a type out of reach reads as greyed out.
    if (engine::Button* button = seg.btnSegItems[static_cast<std::size_t>(i)].Get())
      if (auto* caption = button->gameObject().GetComponentInChildren<engine::Text>(true))
        caption->color.a = i < met ? 1.0f : 0.3f;
  }
}

void TrainingDialogController::Draw() {
  // Each button reports its own position in the vector, which is the tab index OnTabSelected works
  // with.
  for (std::size_t i = 0; i < tabButtons.size(); ++i)
    if (tabButtons[i])
      tabButtons[i]->SetCallbackOnClicked(
          engine::BindToLife<int>(*this, [this](int tab) { OnTabSelected(tab); }), static_cast<int>(i));
  if (const DataManager* data = DataManager::Instance()) OnTabSelected(data->LastSelectedTrainingTabIndex);
}

void TrainingDialogController::DoDialogShown() {
  isShown = true;
}

void TrainingDialogController::OnTabSelected(int tabIndex) {
  // The selection made while the dialog draws itself is silent.
  if (isShown) PlaySE(SEID::Ka);
  if (DataManager* data = DataManager::Instance()) data->SetAndSaveLastSelectedTrainingTabIndex(tabIndex);
  for (std::size_t i = 0; i < tabButtons.size(); ++i)
    if (tabButtons[i]) tabButtons[i]->DrawItem(static_cast<int>(i) == tabIndex);
  // Tab 0 shows the stage panel and any other value the course panel, so exactly one is active
  // whatever index was stored.
  if (objContentStage) objContentStage->SetActive(tabIndex == 0);
  if (objContentCourse) objContentCourse->SetActive(tabIndex != 0);
}

void TrainingDialogController::OnSelectTimeLimit(int index) {
  StoreChoice(&DataManager::SetAndSaveLastSelectedTimeLimitIndex, index);
}

void TrainingDialogController::OnSelectBaseScore(int index) {
  StoreChoice(&DataManager::SetAndSaveLastSelectedBaseScoreIndex, index);
}

void TrainingDialogController::OnSelectStageType(int index) {
  StoreChoice(&DataManager::SetAndSaveLastSelectedStageTypeIndex, index);
}

void TrainingDialogController::OnSelectCustomStage1(int index) {
  StoreChoice(&DataManager::SetAndSaveLastCustomStage1Index, index);
}

void TrainingDialogController::OnSelectCustomStage2(int index) {
  StoreChoice(&DataManager::SetAndSaveLastCustomStage2Index, index);
}

void TrainingDialogController::OnSelectCustomStage3(int index) {
  StoreChoice(&DataManager::SetAndSaveLastCustomStage3Index, index);
}

void TrainingDialogController::OnClickStartStage() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  // The reset comes before the course and stage values are written, so it cannot wipe them.
  data->ResetData();
  const int limit = Pick(DataManager::TimeLimitValues, data->LastSelectedTimeLimitIndex);
  const int base = Pick(DataManager::BaseScoreValues, data->LastSelectedBaseScoreIndex);
  data->currentCourse = 0;
  HideDialogAndStart();
  // Stored indexes start at 0 and stage types at 1: index 2 starts type 3.
  data->SetStageInfoAndMoveScene(true, limit, base, data->LastSelectedStageTypeIndex + 1);
  FadeOutTitleMusic();
}

void TrainingDialogController::OnClickStartCourse() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->ResetData();
  data->isCustomCourse = true;
  // All three types are kept in DataManager, but just the first stage is started here, with zero
  // passed for its limit and base score.
  data->stage1Type = data->LastCustomStage1Index + 1;
  data->stage2Type = data->LastCustomStage2Index + 1;
  data->stage3Type = data->LastCustomStage3Index + 1;
  data->currentCourse = 0;
  HideDialogAndStart();
  data->isHelpAndStart = false;
  if (data->stage1Type > 0) data->SetStageInfoAndMoveScene(false, 0, 0, data->stage1Type);
  FadeOutTitleMusic();
}

void TrainingDialogController::HideDialogAndStart() {
  // Both start handlers pass through here before they move to the stage, so the choices are saved
  // while the dialog is still up.
  if (DataManager* data = DataManager::Instance()) data->SaveDataToDisk();
  HideDialogNoFadeOut();
  if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
  PlaySE(SEID::ButtonOn);
}

void TrainingDialogController::OnClickClose() {
  PlaySE(SEID::ButtonBack);
  // Choices are kept even when the dialog is closed without starting.
  if (DataManager* data = DataManager::Instance()) data->SaveDataToDisk();
  HideDialog();
}
