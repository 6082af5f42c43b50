// "Title": the hub of the game.
#include "My/Scenes/Scenes.h"
#include "My/Scenes/UiBuilder.h"
#include "My/Script/Controller/TitleController.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiImage.h"

using ui::Layout;

void BuildTitleScene(engine::Scene& scene) {
  engine::GameObject& canvas = ui::Canvas(scene, "TitleCanvas", 0);
  auto& title = canvas.AddComponent<TitleController>();
  title.graphicRaycaster = canvas.GetComponent<engine::GraphicRaycaster>();

  ui::Image(canvas, "Background", Layout::Fill(), {0.07f, 0.09f, 0.16f, 1.0f});
  ui::Image(canvas, "Court", Layout::Row(0.0f, 380, 760), {0.72f, 0.45f, 0.24f, 1.0f});
  auto& logo = ui::Label(canvas, "Logo", "BRONDEL", 170, Layout::Row(1.0f, -380, 260), ui::colors::Orange);
  logo.bold = true;
  logo.outline = true;
  logo.outlineWidth = 6.0f;
  ui::Label(canvas, "Subtitle", "BASKETBALL SHOOTING", 52, Layout::Row(1.0f, -540, 80), ui::colors::White);

  engine::GameObject& ranks = ui::Node(canvas, "Ranks", Layout::Row(1.0f, -700, 160, 120));
  ui::Label(ranks, "LabelRank", "COURSE RANK", 40, Layout::At({0.25f, 0.75f}, {0, 0}, {400, 60}),
            ui::colors::Grey);
  title.textRank = ui::Label(ranks, "TextRank", "---", 64, Layout::At({0.25f, 0.25f}, {0, 0}, {400, 90}));
  ui::Label(ranks, "LabelRankHoops", "HOOP-9 RANK", 40, Layout::At({0.75f, 0.75f}, {0, 0}, {400, 60}),
            ui::colors::Grey);
  title.textRankHoops =
      ui::Label(ranks, "TextRankHoops", "---", 64, Layout::At({0.75f, 0.25f}, {0, 0}, {400, 90}));

  engine::Ref<TitleController> ref(title);
  ui::Button(
      canvas, "OnClickPlay0", "PLAY", Layout::At({0.5f, 0.0f}, {0, 820}, {640, 170}),
      [ref] {
        if (ref) ref->OnClickPlay(0);
      },
      ui::colors::Orange, 80);
  ui::Button(
      canvas, "OnClickPlay1", "HOOP-9", Layout::At({0.5f, 0.0f}, {0, 610}, {640, 150}),
      [ref] {
        if (ref) ref->OnClickPlay(1);
      },
      ui::colors::Blue, 64);
  title.textVersion = ui::Label(canvas, "TextVersion", "", 34, Layout::Row(0.0f, 50, 60, 40),
                                ui::colors::Grey, engine::TextAnchor::MiddleRight);
}
