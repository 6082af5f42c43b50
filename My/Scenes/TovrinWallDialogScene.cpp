// "DialogTovrinWall": the maker's promotion videos and the way to the works page.
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/TovrinWallDialogController.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/MyAdVideoSlot.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using ui::Layout;

void BuildTovrinWallDialogScene(engine::Scene& scene) {
  ui::DialogFrame frame =
      ui::BuildDialogFrame(scene, "DialogTovrinWallCanvas", ui::L("MORE GAMES", "ほかのゲーム"), {960, 1560});
  auto& dialog = frame.canvas->AddComponent<TovrinWallDialogController>();
  ui::AttachDialog(frame, dialog);
  // The lambda is used only while the scene is built; what the buttons keep is the handler that
  // ui::Handler makes from the component and the member function.
  auto call = [&dialog](void (TovrinWallDialogController::*handler)()) {
    return ui::Handler(dialog, handler);
  };
  ui::DialogCloseButton(frame, call(&TovrinWallDialogController::OnClickClose));

  // Offsets from the panel's top edge are negative and those from its bottom edge positive. The
  // two video slots sit at -500 and -1060, so with a height of 484 they leave 76 units free
  // between them.
  engine::GameObject& panel = *frame.panel;
  ui::Label(panel, "Lead", ui::L("From the makers of Brondel", "ブロンデルの作者のゲーム"), 44,
            Layout::Row(1.0f, -200, 70, 60), ui::DialogCaption);
  // Two slots, each playing the promotion video of its index in the configuration.
  for (int i = 0; i < 2; ++i)
    ui::MyAdVideoSlot(panel, "MyAdVideo" + std::to_string(i),
                      Layout::At({0.5f, 1.0f}, {0, -500 - 560.0f * i}, {860, 484}),
                      /*forTovrinWall=*/true, i);
  // Anchored to the bottom edge, unlike the slots, so a change of panel height moves it relative
  // to them.
  ui::Button(panel, "OnClickTovrinWebSite", ui::L("SEE ALL OUR GAMES", "作品一覧を見る"),
             Layout::At({0.5f, 0.0f}, {0, 130}, {700, 140}),
             call(&TovrinWallDialogController::OnClickTovrinWebSite), ui::colors::Orange, 52);
}
