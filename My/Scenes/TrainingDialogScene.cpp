// "DialogTraining": a single stage or a custom course, each choice a row of segments.
#include <string>
#include <vector>

#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/TrainingDialogController.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/TabButton.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using ui::L;
using ui::Layout;

namespace {

// The labels keep the order of StageTypeText, so the index of a segment is also the index of its
// stage type in that table.
std::vector<std::string> TypeLabels() {
  std::vector<std::string> labels;
  for (const char* letter : DataManager::StageTypeText) labels.emplace_back(letter);
  return labels;
}

// A caption over a row of segments, `y` from the top of the content.
SegmentController& ChoiceRow(engine::GameObject& content, const std::string& name, const std::string& caption,
                             const std::vector<std::string>& labels, float y) {
  ui::Label(content, name + "Capt", caption, 40, Layout::Row(1.0f, y, 60, 70), ui::DialogCaption,
            engine::TextAnchor::MiddleLeft);
  // The segments sit 95 units below their caption: a row at y = -350 has them at -445. The callers
  // place rows 230 apart, so a taller row needs a larger step there too.
  SegmentController& seg = ui::Segments(content, name, Layout::Row(1.0f, y - 95, 116, 60), labels, true, 50);
  // A type not met yet fades far back, so that it reads as out of reach.
  for (const engine::Ref<engine::Button>& b : seg.btnSegItems)
    if (b) b->colors.disabledColor = {0.45f, 0.45f, 0.50f, 0.22f};
  return seg;
}

}  // namespace

// Both contents fill the same panel and place their rows at the same heights, -350, -580 and -810,
// so they would overlap if they were visible together. The controller receives both nodes and the
// tabs that stand for them.
void BuildTrainingDialogScene(engine::Scene& scene) {
  ui::DialogFrame frame =
      ui::BuildDialogFrame(scene, "TrainingCanvas", L("TRAINING", "トレーニング"), {980, 1460});
  auto& dialog = frame.canvas->AddComponent<TrainingDialogController>();
  ui::AttachDialog(frame, dialog);
  engine::GameObject& panel = *frame.panel;
  // The button handlers keep a copy of this Ref and test it before each call, so a click does
  // nothing once the Ref is empty.
  engine::Ref<TrainingDialogController> ref(dialog);

  const std::string captions[2] = {L("SINGLE STAGE", "ステージ"), L("CUSTOM COURSE", "カスタムコース")};
  for (int i = 0; i < 2; ++i) {
    // The tabs are centred at x = -215 and 215 and are 420 wide, which leaves a gap of 10. The
    // index i gives the object name, the tab index and the place in tabButtons, and these three
    // must agree.
    TabButton& tab = ui::Tab(panel, "OnTabSelected" + std::to_string(i), captions[i],
                             Layout::At({0.5f, 1.0f}, {-215.0f + 430.0f * i, -230}, {420, 110}), i, 44);
    for (const auto& caption : tab.textCaptions)
      if (caption) {
        // A long caption stays on one line and shrinks, down to size 28, instead of breaking
        // inside the tab.
        caption->wrap = false;
        caption->bestFit = true;
        caption->bestFitMinSize = 28;
      }
    dialog.tabButtons.emplace_back(&tab);
  }

  engine::GameObject& stage = ui::Node(panel, "ContentStage", Layout::Fill());
  dialog.objContentStage = stage;
  std::vector<std::string> limits;
  // A limit of 9999 seconds or more is shown as endless; 30 would read "30s" in English. One label
  // is added for each value, so a segment's index is the index into TimeLimitValues.
  for (int seconds : DataManager::TimeLimitValues)
    limits.push_back(seconds >= 9999 ? "\xE2\x88\x9E" : std::to_string(seconds) + L("s", "秒"));  // ∞
  dialog.segTimeLimit = ChoiceRow(stage, "segTimeLimit", L("TIME LIMIT", "制限時間"), limits, -350);
  std::vector<std::string> bases;
  // Labels follow BaseScoreValues one for one, so the two must keep the same order.
  for (int points : DataManager::BaseScoreValues) bases.push_back(std::to_string(points));
  dialog.segBaseScore = ChoiceRow(stage, "segBaseScore", L("POINTS PER GOAL", "1ゴールの得点"), bases, -580);
  dialog.segType = ChoiceRow(stage, "segType", L("STAGE TYPE", "ステージタイプ"), TypeLabels(), -810);
  ui::DialogStartButton(stage, "OnClickStartStage", [ref] {
    if (ref) ref->OnClickStartStage();
  });

  engine::GameObject& course = ui::Node(panel, "ContentCourse", Layout::Fill());
  dialog.objContentCourse = course;
  dialog.segCustomStage1 =
      ChoiceRow(course, "segCustomStage1", L("1ST STAGE", "1面"), TypeLabels(), -350);
  dialog.segCustomStage2 =
      ChoiceRow(course, "segCustomStage2", L("2ND STAGE", "2面"), TypeLabels(), -580);
  dialog.segCustomStage3 =
      ChoiceRow(course, "segCustomStage3", L("FINAL STAGE", "最終面"), TypeLabels(), -810);
  ui::DialogStartButton(course, "OnClickStartCourse", [ref] {
    if (ref) ref->OnClickStartCourse();
  });

  // Under both contents: why some types are greyed out.
  ui::Label(
      panel, "TypeNote",
      L("Stage types open up as you meet them in the courses.", "コースで出会ったステージタイプが選べます。"),
      36, Layout::Row(0.0f, 330, 100, 70), ui::DialogCaption);

  // The close button belongs to the frame and not to one of the contents, so it does not depend on
  // which tab is open.
  ui::DialogCloseButton(frame, [ref] {
    if (ref) ref->OnClickClose();
  });
}
