// The cannot-play and maker dialogs before their content exists: the dialog frame with
// its heading and a close button, so that the title's buttons already lead somewhere and back.
#include "My/Scenes/DialogFrame.h"
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/Manager/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace {

class PlaceholderDialogController : public DialogBaseController {
 public:
  void OnClickClose() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonBack);
    HideDialog();
  }
};

void BuildPlaceholderDialog(engine::Scene& scene, const std::string& heading) {
  ui::DialogFrame frame = ui::BuildDialogFrame(scene, scene.name() + "Canvas", heading, {900, 700});
  auto& dialog = frame.canvas->AddComponent<PlaceholderDialogController>();
  ui::AttachDialog(frame, dialog);
  engine::Ref<PlaceholderDialogController> ref(dialog);
  ui::DialogCloseButton(frame, [ref] {
    if (ref) ref->OnClickClose();
  });
}

}  // namespace

void RegisterPlaceholderDialogScenes(engine::SceneManager& scenes) {
  scenes.Register("CannotPlay", [](engine::Scene& s) {
    BuildPlaceholderDialog(s, ui::L("CANNOT PLAY", "プレイできません"));
  });
  scenes.Register("DialogTovrinWall", [](engine::Scene& s) { BuildPlaceholderDialog(s, "Tovrin"); });
}
