#pragma once

#include "My/Script/Controller/ControllerBase.h"

namespace engine {
class Text;
}

// The title scene: resets the last run, shows the version, and opens the menus.
class TitleController : public ControllerBase {
 public:
  engine::Ref<engine::Text> textRank;
  engine::Ref<engine::Text> textRankHoops;
  engine::Ref<engine::Text> textVersion;

  void EndFadeIn() override;
  // 0: the course list; any other value: the HOOP-9 panel.
  void OnClickPlay(int menuIndex);

 protected:
  void AwakeController() override;
};
