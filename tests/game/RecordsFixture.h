#pragma once

#include "GameFixture.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"

// The data object of the base scene (data manager and play log) on the manual clock.
class RecordsTest : public GameTest {
 protected:
  using GameTest::GameTest;

  DataManager& Load() { return LoadDataManager(); }
  // What a later start of the game finds: the old data object gone, the store read from disk.
  DataManager& Restart() {
    if (DataManager* d = DataManager::Instance()) {
      d->SaveDataToDisk();
      engine::Destroy(d->gameObject());
    }
    Frames(1);
    StartPlatform();
    return Load();
  }
  engine::PrefsStore& prefs() { return platform->prefs; }
  engine::DateTime Now() { return engine.clock().LocalNow(); }
};
