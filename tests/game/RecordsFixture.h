#pragma once

#include "GameFixture.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"

// The data object of the base scene (data manager and play log) on the manual clock.
class RecordsTest : public GameTest {
 protected:
  using GameTest::GameTest;

  DataManager& Load() {
    if (!engine.scenes().IsRegistered("Data"))
      engine.scenes().Register("Data", [](engine::Scene& s) {
        auto& o = s.CreateObject("DataManager");
        o.AddComponent<LogManager>();
        o.AddComponent<DataManager>();
      });
    engine.scenes().LoadScene("Data");
    return *DataManager::Instance();
  }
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
