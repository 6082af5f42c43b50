// The menus as the player reads them, for the state dump: each part only while it is up.
#include <nlohmann/json.hpp>

#include "My/Brondel.h"
#include "My/Script/Controller/CourseSelectDialogController.h"
#include "My/Script/Controller/RankingDialogController.h"
#include "My/Script/Controller/TitleController.h"
#include "My/Script/Controller/TrainingDialogController.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/UIParts/CourseButton.h"
#include "My/Script/UIParts/RankingRow.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/TimeGiftButton.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
// Null means that the label does not exist, while "" means that it exists and is empty. Visibility
// is not considered, so a caller that cares has to test it first, as Title does for its not-saved
// notice.
nlohmann::json TextOf(const engine::Ref<engine::Text>& t) {
  return t ? nlohmann::json(t->text) : nlohmann::json(nullptr);
}

// -1 marks a missing control, because 0 is the index of a first segment.
int SelectedOf(const engine::Ref<SegmentController>& seg) {
  return seg ? seg->GetSelectedIndex() : -1;
}

// The not-saved notice is reported only while it is active in the hierarchy, since its text can be
// there while the label is hidden. The other labels are given as they stand. Tickets come from
// DataManager and not from a label, with 0 when there is none.
nlohmann::json Title(const TitleController& title) {
  const DataManager* data = DataManager::Instance();
  return {{"rank", TextOf(title.textRank)},
          {"rankHoops", TextOf(title.textRankHoops)},
          {"version", TextOf(title.textVersion)},
          {"notSaved", title.textNotSaved && title.textNotSaved->gameObject().activeInHierarchy()
                           ? TextOf(title.textNotSaved)
                           : nlohmann::json(nullptr)},
          {"tickets", data ? data->numOfTicketFree : 0},
          {"giftShown", title.timeGiftButton && title.timeGiftButton->gameObject().activeInHierarchy()}};
}

// Unset button references are skipped, so a position in "courses" need not match a course; readers
// should go by "number".
nlohmann::json CourseSelect(const CourseSelectDialogController& dialog) {
  nlohmann::json courses = nlohmann::json::array();
  for (const engine::Ref<CourseButton>& b : dialog.courseButtons) {
    if (!b) continue;
    // Locked follows the lock image's own flag, not its visibility on screen, so hiding a parent
    // of the button does not make a course look unlocked.
    courses.push_back({{"number", b->courseNumber},
                       {"locked", b->objImageLocked && b->objImageLocked->activeSelf()},
                       {"best", TextOf(b->textBestScore)},
                       {"rank", TextOf(b->textBestRank)}});
  }
  return {{"panel", dialog.isHoopsPanel() ? "hoops" : "courses"},
          {"totalScore", TextOf(dialog.textTotalScore)},
          {"courses", courses},
          {"hoops", {{"best", TextOf(dialog.textBestScoreHoop9)}, {"rank", TextOf(dialog.textRankHoop9)}}}};
}

// The tab is derived from which content is switched on: 0 when the stage content is active by its
// own flag, otherwise 1, which also covers an unset reference.
nlohmann::json Training(const TrainingDialogController& dialog) {
  // Counts the stage type buttons that can be pressed, passing over unset ones: five items with
  // two disabled give 3. Without the control the count stays 0.
  int interactable = 0;
  if (dialog.segType)
    for (const engine::Ref<engine::Button>& b : dialog.segType->btnSegItems)
      if (b && b->interactable) ++interactable;
  return {{"tab", dialog.objContentStage && dialog.objContentStage->activeSelf() ? 0 : 1},
          {"timeLimit", SelectedOf(dialog.segTimeLimit)},
          {"baseScore", SelectedOf(dialog.segBaseScore)},
          {"stageType", SelectedOf(dialog.segType)},
          {"customStage1", SelectedOf(dialog.segCustomStage1)},
          {"customStage2", SelectedOf(dialog.segCustomStage2)},
          {"customStage3", SelectedOf(dialog.segCustomStage3)},
          {"interactableTypes", interactable}};
}
// "?" is reached only by a value outside the four enumerators, as each of them returns from the
// switch.
const char* ListStateName(RankingDialogController::ListState s) {
  switch (s) {
    case RankingDialogController::ListState::Empty:
      return "empty";
    case RankingDialogController::ListState::Connecting:
      return "connecting";
    case RankingDialogController::ListState::List:
      return "list";
    case RankingDialogController::ListState::Error:
      return "error";
  }
  return "?";
}

// The selected tab and mode are read from DataManager, not from the dialog. Without it the tab is
// null, no row is marked as the player's and the mode falls back to "top100".
nlohmann::json Ranking(const RankingDialogController& dialog) {
  const DataManager* data = DataManager::Instance();
  nlohmann::json rows = nlohmann::json::array();
  for (const RankingRowData& r : dialog.listRankRowData) {
    // The check for an empty ID matters because two empty strings compare equal: without it, a
    // player who has no ID yet would be matched with any row that lacks one.
    const bool me = data && !data->UserID.empty() && r.userID == data->UserID;
    rows.push_back(
        {{"rank", r.rank}, {"userId", r.userID}, {"name", r.playerName}, {"score", r.score}, {"me", me}});
  }
  // The course dialog has ranking tabs; the HOOP-9 one has none.
  const nlohmann::json tab = dialog.tabButtons.empty() || !data
                                 ? nlohmann::json(nullptr)
                                 : nlohmann::json(data->LastSelectedRankingTabIndex);
  // Any nonzero mode value counts as "aroundMe", so 0 alone selects "top100".
  return {{"state", ListStateName(dialog.listState())},
          {"tab", tab},
          {"mode", data && data->LastSelectedRanking100orMe != 0 ? "aroundMe" : "top100"},
          {"rows", rows},
          {"scrollOffset", dialog.scrollContent ? dialog.scrollContent->anchoredPosition.y : 0.0f}};
}
}  // namespace

// The four lookups are independent, not alternatives: with a dialog open over the title, both can
// appear. A menu that is not found adds no key.
void DumpMenuState(nlohmann::json& game) {
  if (const auto* title = engine::FindObjectOfType<TitleController>()) game["title"] = Title(*title);
  if (const auto* select = engine::FindObjectOfType<CourseSelectDialogController>())
    game["courseSelect"] = CourseSelect(*select);
  if (const auto* training = engine::FindObjectOfType<TrainingDialogController>())
    game["training"] = Training(*training);
  if (const auto* ranking = engine::FindObjectOfType<RankingDialogController>())
    game["ranking"] = Ranking(*ranking);
}
