// "DialogCourseSelect": the four courses, or the HOOP-9 panel.
#include <string>

#include "My/Scenes/CourseTable.h"
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/CourseSelectDialogController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/RankGrades.h"
#include "My/Script/UIParts/CourseButton.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/Icons.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::L;
using ui::Layout;

namespace {

constexpr glm::vec4 CourseColors[4] = {{0.98f, 0.55f, 0.16f, 1.0f},
                                       {0.20f, 0.62f, 0.93f, 1.0f},
                                       {0.16f, 0.70f, 0.46f, 1.0f},
                                       {0.80f, 0.30f, 0.75f, 1.0f}};

// One course: a number badge in the course's colour, its three stage types, the best score and
// the rank letter; a lock over all of it until the course before has been played well enough.
CourseButton& BuildCourseButton(engine::GameObject& parent, const CourseData& course, float y,
                                CourseSelectDialogController& dialog) {
  // Course numbers start at 1 and the colours at 0: course 3 gets index 2, the green accent and
  // the object name "CourseButton2".
  const int index = course.course - 1;
  // The remainder keeps the lookup inside the four colours: a course 5 would have index 4 and
  // start again with the orange.
  const glm::vec4 accent = CourseColors[index % 4];
  // No handler is passed here, since the CourseButton that answers the tap is only added further
  // down; its listener follows once it exists.
  engine::Button& button =
      ui::Button(parent, "CourseButton" + std::to_string(index), "",
                 Layout::At({0.5f, 1.0f}, {0, y}, {880, 236}), nullptr, ui::DialogRow, 40);
  // The caption is found as child 0, so it must be hidden by that index before anyone reorders the
  // plate's children.
  engine::GameObject& plate = button.gameObject();
  // The plain button's caption is not used: the plate carries its own texts.
  plate.transform().GetChild(0).gameObject().SetActive(false);
  auto& cb = plate.AddComponent<CourseButton>();
  cb.courseNumber = course.course;
  cb.stage1Type = course.stageTypes[0];
  cb.stage2Type = course.stageTypes[1];
  cb.stage3Type = course.stageTypes[2];
  cb.buttonThis = button;
  cb.dialogCtrl = LinkCourseSelect(dialog);
  // The listeners outlive this function, so they capture a ref and test it; a tap does nothing
  // once the ref is empty.
  engine::Ref<CourseButton> self(cb);
  button.onClick.AddListener([self] {
    if (self) self->OnClick();
  });

  // The anchors run up the plate's left edge, so the strip takes its full height; 16 wide and
  // centred 8 in, it covers x from 0 to 16.
  ui::Image(plate, "Accent", Layout{{0.0f, 0.0f}, {0.0f, 1.0f}, {8, 0}, {16, 0}, {0.5f, 0.5f}}, accent)
      .raycastTarget = false;
  engine::UiImage& badge = ui::Image(plate, "Badge", Layout::At({0.0f, 0.5f}, {130, 0}, {170, 170}), accent);
  // Decoration stays out of raycasts, so that a tap on it is left to the plate.
  badge.raycastTarget = false;
  ui::Label(badge.gameObject(), "Caption", L("COURSE", "コース"), 30, Layout::Row(1.0f, -32, 44),
            ui::colors::White)
      .bold = true;
  ui::Outlined(ui::Label(badge.gameObject(), "Number", std::to_string(course.course), 104,
                         Layout::Row(0.0f, 62, 120), ui::colors::White),
               3.0f)
      .bold = true;

  // What a player reads of an open course; a locked one shows only its number and what opens it.
  engine::GameObject& details = ui::Node(plate, "Details", Layout::Fill());
  // The details hang under one node and the lock under another, so CourseButton can show or hide
  // either as a whole.
  cb.objDetails = details;
  // The stage types as three small chips.
  for (int s = 0; s < 3; ++s) {
    const int type = course.stageTypes[static_cast<std::size_t>(s)];
    // The chips stand 76 apart and are 64 wide, at x 270, 346 and 422, which leaves 12 between
    // them.
    engine::UiImage& chip =
        ui::Image(details, "Stage" + std::to_string(s + 1),
                  Layout::At({0.0f, 0.0f}, {270.0f + 76.0f * s, 52}, {64, 64}), {0.07f, 0.10f, 0.22f, 1.0f});
    chip.raycastTarget = false;
    // Types count from 1 and the texts from 0, so course 4 with types 5, 4, 6 reads entries 4, 3
    // and 5. A type of 0 would turn into a huge index, so the table must not hold one.
    ui::Label(chip.gameObject(), "Type", DataManager::StageTypeText[static_cast<std::size_t>(type - 1)], 40,
              Layout::Fill(), ui::DialogCaption)
        .bold = true;
  }
  ui::Label(details, "BestCapt", L("BEST", "ベスト"), 32, Layout::At({0.0f, 1.0f}, {330, -50}, {200, 46}),
            ui::DialogCaption, engine::TextAnchor::MiddleLeft);
  cb.textBestScore = ui::Outlined(
      ui::Label(details, "TextBestScore", "---", 62, Layout::At({0.0f, 1.0f}, {420, -104}, {380, 72}),
                ui::colors::White, engine::TextAnchor::MiddleLeft),
      2.0f);
  cb.textBestScore->bold = true;
  ui::Label(details, "RankCapt", L("RANK", "ランク"), 30, Layout::At({1.0f, 1.0f}, {-130, -40}, {200, 44}),
            ui::DialogCaption);
  cb.textBestRank = ui::Outlined(
      ui::Label(details, "TextBestRank", "-", 110, Layout::At({1.0f, 0.0f}, {-130, 90}, {220, 140})), 4.0f);
  cb.textBestRank->bold = true;

  // The lock: the badge dimmed, a padlock and what opens it, where the details were.
  // It takes the taps the locked course button does not, to say so with a shake and a sound.
  engine::UiImage& lockArea =
      ui::Image(plate, "CourseLocked" + std::to_string(index), Layout::Fill(), {0.0f, 0.0f, 0.0f, 0.0f});
  engine::GameObject& lock = lockArea.gameObject();
  // The image is fully transparent but spans the plate, which gives this button its whole area to
  // be tapped.
  auto& lockTap = lock.AddComponent<engine::Button>();
  lockTap.targetGraphic = engine::Ref<engine::Graphic>(&lockArea);
  lockTap.onClick.AddListener([self] {
    if (self) self->OnClickLocked();
  });
  // Same anchor, offset and size as the badge, so the veil covers it exactly; if one is moved, the
  // other has to follow.
  ui::Image(lock, "Dim", Layout::At({0.0f, 0.5f}, {130, 0}, {170, 170}), {0.03f, 0.04f, 0.09f, 0.55f})
      .raycastTarget = false;
  engine::UiImage& padlock =
      ui::Image(lock, "Padlock", Layout::At({0.0f, 0.5f}, {300, 0}, {110, 110}), ui::colors::White);
  padlock.texture = ui::LockIcon();
  padlock.raycastTarget = false;
  // Taken from the grade table, so the caption follows a change there. Each course uses the same
  // entry, and the format groups thousands, as in 1,500.
  const std::string need = engine::FormatNumber("#,0", RankGrades::CourseFrom[4]);
  // Course 3 names course 2. The lock is built for course 1 too, where this comes to 0, so the
  // caption only makes sense from course 2 on.
  const std::string previous = std::to_string(course.course - 1);
  ui::Label(lock, "LockText",
            AppManager::IsJP() ? "コース" + previous + "で" + need + "点以上\nでアンロック"
                               : "Score " + need + " in course " + previous + "\nto unlock",
            40, Layout::At({0.0f, 0.5f}, {610, 0}, {480, 160}), ui::DialogCaption, engine::TextAnchor::MiddleLeft)
      .bold = true;
  cb.objImageLocked = lock;
  // A row starts out looking open. While the lock is inactive it takes no taps, and they go to the
  // plate's button.
  lock.SetActive(false);
  return cb;
}

void BuildCoursesContent(engine::GameObject& panel, CourseSelectDialogController& dialog) {
  engine::GameObject& content = ui::Node(panel, "ContentCourses", Layout::Fill());
  dialog.canvGpContentCourses = ui::Group(content);
  // Rows sit at -320, -582, -844 and -1106; a step of 262 against a height of 236 leaves 26
  // between them. They are added in table order, so entry 0 of courseButtons is the first course.
  for (std::size_t i = 0; i < Courses.size(); ++i)
    dialog.courseButtons.emplace_back(
        &BuildCourseButton(content, Courses[i], -320.0f - 262.0f * static_cast<float>(i), dialog));
  // The total is anchored to the bottom while the rows hang from the top, so each added course
  // narrows the space between them.
  engine::UiImage& total = ui::Image(content, "Total", Layout::At({0.5f, 0.0f}, {0, 110}, {880, 120}),
                                     {0.05f, 0.08f, 0.18f, 1.0f});
  total.raycastTarget = false;
  ui::Label(total.gameObject(), "TotalCapt", L("TOTAL SCORE", "トータルスコア"), 40,
            Layout::At({0.0f, 0.5f}, {230, 0}, {400, 60}), ui::DialogCaption, engine::TextAnchor::MiddleLeft);
  dialog.textTotalScore = ui::Outlined(ui::Label(total.gameObject(), "TextTotalScore", "---", 64,
                                                 Layout::At({1.0f, 0.5f}, {-230, 0}, {400, 90}),
                                                 ui::colors::Gold, engine::TextAnchor::MiddleRight),
                                       2.0f);
  dialog.textTotalScore->bold = true;
}

void BuildHoopsContent(engine::GameObject& panel, CourseSelectDialogController& dialog) {
  engine::GameObject& content = ui::Node(panel, "ContentMultiHoops", Layout::Fill());
  dialog.canvGpContentMultiHoops = ui::Group(content);

  // Nine hoops in a three-by-three grid, as the mode plays.
  engine::GameObject& grid = ui::Node(content, "Hoops", Layout::At({0.5f, 1.0f}, {0, -470}, {420, 420}));
  for (int i = 0; i < 9; ++i) {
    // The remainder gives the column and the whole division the row, counted from the top left.
    // For i = 5 that is column 2, row 1, so hoop 6 stands at x 140, y 0.
    const float x = -140.0f + 140.0f * (i % 3), y = 140.0f - 140.0f * (i / 3);
    engine::UiImage& ring =
        ui::Image(grid, "Hoop" + std::to_string(i + 1), Layout::At({0.5f, 0.5f}, {x, y}, {118, 118}),
                  {0.93f, 0.36f, 0.20f, 1.0f});
    ring.raycastTarget = false;
    ui::Outlined(
        ui::Label(ring.gameObject(), "Number", std::to_string(i + 1), 64, Layout::Fill(), ui::colors::White),
        2.0f)
        .bold = true;
  }
  ui::Label(
      content, "Rules",
      L("Nine hoops, fifteen balls. Hit every hoop once to clear a round: nine more balls, higher points.",
        "9つのゴールに15球。全部のゴールに1回ずつ入れるとラウンドクリア。ボール9球追加、得点アップ！"),
      40, Layout::Row(1.0f, -790, 160, 90), ui::DialogCaption);

  engine::UiImage& best = ui::Image(content, "Best", Layout::At({0.5f, 1.0f}, {0, -1010}, {880, 200}),
                                    {0.05f, 0.08f, 0.18f, 1.0f});
  best.raycastTarget = false;
  ui::Label(best.gameObject(), "BestCapt", L("BEST", "ベスト"), 36,
            Layout::At({0.0f, 1.0f}, {200, -44}, {300, 50}), ui::DialogCaption);
  dialog.textBestScoreHoop9 = ui::Outlined(ui::Label(best.gameObject(), "TextBestScoreHoop9", "---", 76,
                                                     Layout::At({0.0f, 0.0f}, {200, 70}, {380, 100})),
                                           2.0f);
  dialog.textBestScoreHoop9->bold = true;
  ui::Label(best.gameObject(), "RankCapt", L("RANK", "ランク"), 36,
            Layout::At({1.0f, 1.0f}, {-200, -44}, {300, 50}), ui::DialogCaption);
  dialog.textRankHoop9 = ui::Outlined(ui::Label(best.gameObject(), "TextRankHoop9", "-", 110,
                                                Layout::At({1.0f, 0.0f}, {-200, 70}, {300, 130})),
                                      4.0f);
  dialog.textRankHoop9->bold = true;

  engine::Ref<CourseSelectDialogController> ref(dialog);
  // HOOP-9 starts from this button, whereas a course starts from a tap on its row, so only this
  // content has a start button.
  ui::DialogStartButton(content, "OnClickHoop9", [ref] {
    if (ref) ref->OnClickHoop9();
  });
}

}  // namespace

void BuildCourseSelectDialogScene(engine::Scene& scene) {
  ui::DialogFrame frame =
      ui::BuildDialogFrame(scene, "CourseSelectCanvas", L("SELECT COURSE", "コース選択"), {980, 1460});
  auto& dialog = frame.canvas->AddComponent<CourseSelectDialogController>();
  ui::AttachDialog(frame, dialog);
  // The panel serves both contents, so the controller gets the heading to be able to change the
  // title with them.
  dialog.textHeading = frame.heading;
  // Both contents are built every time and fill the same panel, one over the other; neither is
  // hidden here.
  BuildCoursesContent(*frame.panel, dialog);
  BuildHoopsContent(*frame.panel, dialog);
  engine::Ref<CourseSelectDialogController> ref(dialog);
  ui::DialogCloseButton(frame, [ref] {
    if (ref) ref->OnClickClose();
  });
}
