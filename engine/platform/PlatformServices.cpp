#include "engine/platform/PlatformServices.h"

namespace engine {
namespace {
PlatformServices* currentPlatform = nullptr;

// The folders must exist before the store looks for its key file in them.
const Folders& Prepared(const Folders& folders) {
  folders.EnsureWritable();
  return folders;
}
}  // namespace

PlatformServices::PlatformServices(Device d, Folders f, JobRunner& jobs)
    : device(std::move(d)),
      folders(Prepared(f)),
      prefs(folders.persistentData()),
      legacyPrefs(LegacyPrefs::LoadFrom(folders.persistentData())),
      http(jobs),
      share(folders) {
  currentPlatform = this;
}

PlatformServices::~PlatformServices() {
  if (currentPlatform == this) currentPlatform = nullptr;
}

PlatformServices* PlatformServices::Current() { return currentPlatform; }

}  // namespace engine
