#pragma once

// The whole game booted to the title on the manual clock, with taps on named buttons and the
// dialog scenes opened over the title.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/Manager/AppManager.h"
#include "StageHarness.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"

class MenuTest : public ::testing::Test {
 protected:
  // `beforeTitle` sees the data manager before the title scene starts (records a title reads
  // as it starts, such as the course-1 best that shows the gift button).
  void Boot(const std::function<void(DataManager&)>& beforeTitle = nullptr) {
    h.engine().scenes().LoadScene("Base");
    ASSERT_TRUE(h.Until([] { return DataManager::Instance() != nullptr; }));
    if (beforeTitle) beforeTitle(*DataManager::Instance());
    ASSERT_TRUE(h.Until([] { return data().IsTitleAlreadyShown; }, 1200));
    h.Frames(2);
  }

  static DataManager& data() { return *DataManager::Instance(); }
  bool Loaded(const std::string& scene) { return h.engine().scenes().GetSceneByName(scene) != nullptr; }

  // Taps `button` and waits until `scene` is up and its panel has faded in.
  void Open(const std::string& button, const std::string& scene) {
    ASSERT_TRUE(h.Tap(button)) << button;
    ASSERT_TRUE(h.Until([&] {
      auto* dialog = engine::FindObjectOfType<DialogBaseController>();
      return Loaded(scene) && dialog && dialog->isStarted && dialog->graphicRaycaster &&
             dialog->graphicRaycaster->enabled();
    })) << scene;
    h.Frames(1);
  }
  // Closes the dialog that is up and waits until its scene has gone.
  void Close(const std::string& scene) {
    ASSERT_TRUE(h.Tap("OnClickClose"));
    ASSERT_TRUE(h.Until([&] { return !Loaded(scene); })) << scene;
  }

  StageHarness h;
};
