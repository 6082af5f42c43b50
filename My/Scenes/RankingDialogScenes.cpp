// "DialogRanking" and "DialogRankingHoops": the leaderboards, a scrolling list of rows under
// the ranking and mode tabs.
#include <string>

#include "My/Scenes/CourseTable.h"
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/RankingDialogController.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UIParts/RankingRow.h"
#include "My/Script/UIParts/ScrollIndicator.h"
#include "My/Script/UIParts/TabButton.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "My/Script/Util/Blinking.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::L;
using ui::Layout;

namespace {

constexpr float RowHeight = 108.0f;
constexpr float ListWidth = 880.0f;
// The name column on a row's plate, from after the rank badge to before the score.
constexpr glm::vec2 NameAt{380.0f, 0.0f};
constexpr float NameWidth = 420.0f;
constexpr float TagWidth = 112.0f;

// A row hangs from the top of the list, full width, one row high; its texts sit on a plate
// with a small gap to the next row.
void BuildRankRow(engine::GameObject& root) {
  root.SetLayer(5);
  ui::Place(root, Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0, 0}, {0, RowHeight}, {0.5f, 1.0f}});
  auto& row = root.AddComponent<RankingRow>();
  engine::UiImage& plate = ui::Image(
      root, "Plate", Layout{{0.0f, 0.0f}, {1.0f, 1.0f}, {0, 0}, {-8, -8}, {0.5f, 0.5f}}, ui::DialogRow);
  row.imagePlate = plate;
  engine::GameObject& p = plate.gameObject();
  engine::UiImage& badge =
      ui::Image(p, "RankBadge", Layout::At({0.0f, 0.5f}, {82, 0}, {140, 80}), ui::DialogPanel);
  badge.raycastTarget = false;
  row.imageRankBadge = badge;
  row.textRank = ui::Outlined(ui::Label(badge.gameObject(), "TextRank", "", 48, Layout::Fill(4.0f)), 2.0f);
  row.textRank->bold = true;
  row.textRank->bestFit = true;
  row.textRank->bestFitMinSize = 26;
  row.textRank->wrap = false;
  // The name has its own column up to the score's: a long one ends in "…" at its full size,
  // and the player's own row makes room for its tag before it.
  row.textPlayerName = ui::Label(p, "TextPlayerName", "", 40, Layout::At({0.0f, 0.5f}, NameAt, {NameWidth, 80}),
                                 ui::colors::White, engine::TextAnchor::MiddleLeft);
  row.textPlayerName->wrap = false;
  row.textPlayerName->ellipsis = true;
  row.nameLeft = NameAt.x - NameWidth / 2;
  row.nameRight = NameAt.x + NameWidth / 2;
  engine::UiImage& tag =
      ui::Image(p, "TagMine", Layout::At({0.0f, 0.5f}, {NameAt.x - NameWidth / 2 + TagWidth / 2, 0}, {TagWidth, 50}),
                ui::colors::Gold);
  tag.raycastTarget = false;
  engine::Text& tagText =
      ui::Label(tag.gameObject(), "Text", ui::L("YOU", "あなた"), 32,
                Layout::Fill(), {0.16f, 0.10f, 0.02f, 1.0f});
  tagText.bold = true;
  tagText.wrap = false;
  row.objTagMine = tag.gameObject();
  row.tagWidth = TagWidth + 12;
  tag.gameObject().SetActive(false);
  // Scores of every width at one size: "1,234,567" fits the column as "123,456" does.
  row.textScore = ui::Label(p, "TextScore", "", 46, Layout::At({1.0f, 0.5f}, {-142, 0}, {246, 80}),
                            ui::colors::White, engine::TextAnchor::MiddleRight);
  row.textScore->bold = true;
  row.textScore->bestFit = true;
  row.textScore->bestFitMinSize = 32;
  row.textScore->wrap = false;
}

// Builds a normal tab, then lets each caption text it holds shrink to 24 rather than wrap. Empty
// entries in textCaptions are passed over.
TabButton& FittedTab(engine::GameObject& parent, const std::string& name, const std::string& caption,
                     const Layout& layout, int index, int fontSize) {
  TabButton& tab = ui::Tab(parent, name, caption, layout, index, fontSize);
  for (const auto& text : tab.textCaptions)
    if (text) {
      text->wrap = false;
      text->bestFit = true;
      text->bestFitMinSize = 24;
    }
  return tab;
}

void BuildRankingDialog(engine::Scene& scene, RankingDialogController& dialogRef,
                        const ui::DialogFrame& frame, bool withCourseTabs) {
  RankingDialogController& dialog = dialogRef;
  engine::GameObject& panel = *frame.panel;
  float y = -215.0f;
  if (withCourseTabs) {
    const float width = ListWidth / static_cast<float>(Courses.size() + 1);
    for (std::size_t i = 0; i <= Courses.size(); ++i) {
      // Two lines: on one, "COURSE 1" shrank to a third of the other tabs' size.
      const std::string caption =
          i == 0 ? L("TOTAL", "総合") : L("COURSE\n", "コース\n") + std::to_string(Courses[i - 1].course);
      dialog.tabButtons.emplace_back(
          &FittedTab(panel, "OnTabSelected" + std::to_string(i), caption,
                     Layout::At({0.5f, 1.0f}, {-ListWidth / 2 + width * (i + 0.5f), y - 12}, {width - 8, 120}),
                     static_cast<int>(i), 32));
    }
    y -= 134.0f;
  }
  const std::string modes[2] = {L("TOP 100", "トップ100"), L("AROUND ME", "自分の周り")};
  for (int i = 0; i < 2; ++i)
    dialog.tabTop100OrMyRankButtons.emplace_back(&FittedTab(
        panel, "OnTop100OrMyRankSelected" + std::to_string(i), modes[i],
        Layout::At({0.5f, 1.0f}, {-ListWidth / 4 + ListWidth / 2 * i, y}, {ListWidth / 2 - 8, 96}), i, 40));
  y -= 95.0f;

  // Column captions over the list.
  const glm::vec4 caption = ui::DialogCaption;
  ui::Label(panel, "CaptRank", L("RANK", "順位"), 32,
            Layout::At({0.5f, 1.0f}, {-ListWidth / 2 + 82, y}, {160, 50}), caption);
  ui::Label(panel, "CaptName", L("PLAYER", "プレイヤー"), 32,
            Layout::At({0.5f, 1.0f}, {-ListWidth / 2 + 4 + NameAt.x, y}, {NameWidth, 50}), caption,
            engine::TextAnchor::MiddleLeft);
  ui::Label(panel, "CaptScore", L("SCORE", "スコア"), 32,
            Layout::At({0.5f, 1.0f}, {ListWidth / 2 - 146, y}, {246, 50}), caption,
            engine::TextAnchor::MiddleRight);
  y -= 35.0f;

  // The list: a dark well from below the captions to near the panel's foot.
  engine::UiImage& view =
      ui::Image(panel, "ScrollView",
                Layout{{0.5f, 0.0f}, {0.5f, 1.0f}, {0, (y + 50) / 2}, {ListWidth, y - 50}, {0.5f, 0.5f}},
                {0.04f, 0.06f, 0.14f, 1.0f});
  auto& scroll = view.gameObject().AddComponent<engine::ScrollRect>();
  scroll.movementType = engine::ScrollRect::MovementType::Elastic;
  scroll.scrollSensitivity = RowHeight;
  dialog.scrollRect = scroll;
  dialog.rectScrollView = view.GetComponent<engine::RectTransform>();
  engine::GameObject& content = ui::Node(view.gameObject(), "Content",
                                         Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0, 0}, {0, 0}, {0.5f, 1.0f}});
  scroll.content = content.GetComponent<engine::RectTransform>();
  dialog.scrollContent = scroll.content;
  dialog.templateRankRow = BuildRankRow;
  dialog.colorNormal = ui::colors::White;
  dialog.colorMe = ui::colors::Gold;

  engine::Text& connecting =
      ui::Label(view.gameObject(), "Connecting", L("Connecting…", "通信中…"), 48,
                Layout::At({0.5f, 0.5f}, {0, 0}, {700, 100}), ui::DialogCaption);
  ui::Blink(connecting.gameObject(), 1.0f, 0.25f, 0.6f);
  dialog.objConnecting = connecting.gameObject();
  engine::Text& error =
      ui::Label(view.gameObject(), "Error",
                L("Could not reach the ranking server.\nSelect a tab to try again.",
                  "ランキングを取得できませんでした。\nタブを選んでもう一度お試しください。"),
                40, Layout::At({0.5f, 0.5f}, {0, 0}, {800, 200}), {1.0f, 0.55f, 0.50f, 1.0f});
  dialog.objError = error.gameObject();
  // What an empty list shows instead (the controller words it for the board and the reason).
  engine::Text& empty = ui::Label(view.gameObject(), "NoEntries", "", 42,
                                  Layout::At({0.5f, 0.5f}, {0, 0}, {760, 360}), ui::DialogCaption);
  empty.lineSpacing = 1.2f;
  dialog.textNoEntries = empty;
  dialog.objNoEntries = empty.gameObject();
  dialog.objNoEntries->SetActive(false);

  // Where the list is scrolled: a bar down the right edge of the well.
  engine::GameObject& track = ui::Node(view.gameObject(), "ScrollTrack",
                                       Layout{{1.0f, 0.0f}, {1.0f, 1.0f}, {-7, 0}, {8, -12}, {0.5f, 0.5f}});
  engine::UiImage& thumb = ui::Image(track, "ScrollThumb", Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0, 0}, {0, 100}, {0.5f, 1.0f}},
                                     {1.0f, 1.0f, 1.0f, 0.55f});
  thumb.raycastTarget = false;
  auto& indicator = view.gameObject().AddComponent<ScrollIndicator>();
  indicator.content = scroll.content;
  indicator.view = view.GetComponent<engine::RectTransform>();
  indicator.thumb = thumb.GetComponent<engine::RectTransform>();
  (void)scene;

  engine::Ref<RankingDialogController> ref(dialog);
  ui::DialogCloseButton(frame, [ref] {
    if (ref) ref->OnClickClose();
  });
}

// Controller has to derive from RankingDialogController, because BuildRankingDialog fills it
// through that base class.
template <class Controller>
void BuildRankingScene(engine::Scene& scene, const std::string& heading, bool withCourseTabs) {
  ui::DialogFrame frame = ui::BuildDialogFrame(scene, "RankingCanvas", heading, {980, 1560});
  auto& dialog = frame.canvas->AddComponent<Controller>();
  ui::AttachDialog(frame, dialog);
  BuildRankingDialog(scene, dialog, frame, withCourseTabs);
}

}  // namespace

void BuildRankingDialogScene(engine::Scene& scene) {
  BuildRankingScene<RankingDialogController>(scene, L("RANKING", "ランキング"), true);
}

// Without course tabs tabButtons stays empty and the list starts 110 higher.
void BuildRankingHoopsDialogScene(engine::Scene& scene) {
  BuildRankingScene<RankingHoopsDialogController>(scene, L("HOOP-9 RANKING", "HOOP-9 ランキング"), false);
}
