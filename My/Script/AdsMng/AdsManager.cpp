#include "My/Script/AdsMng/AdsManager.h"

#include "engine/core/GameObject.h"

namespace {
AdsManager* instance = nullptr;
}  // namespace

AdsManager* AdsManager::Instance() { return instance; }

void AdsManager::Awake() {
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void AdsManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AdsManager::InitializeAdSDKs() { ++initializeCalls_; }

void AdsManager::HideBanner() {}
