#include "engine/platform/PlatformServices.h"

#include "engine/platform/Files.h"

namespace engine {
namespace {
PlatformServices* currentPlatform = nullptr;

// The folders must exist before the store looks for its key file in them.
const Folders& Prepared(const Folders& folders) {
  folders.EnsureWritable();
  return folders;
}
}  // namespace

PlatformServices::PlatformServices(Device d, Folders f, JobRunner& jobs, DurableWriter::Mode writes)
    : device(std::move(d)),
      folders(Prepared(f)),
      writer(writes),
      prefs(folders.persistentData(), &writer),
      legacyPrefs(LegacyPrefs::LoadFrom(folders.persistentData())),
      http(jobs, {}, &writer),
      share(folders) {
  persistentDataWritable = Files::CanWriteIn(folders.persistentData()) && prefs.HasKeyMaterial();
  currentPlatform = this;
}

PlatformServices::~PlatformServices() {
  // Writes still on their way may look for the folders through Current().
  writer.Drain();
  if (currentPlatform == this) currentPlatform = nullptr;
}

PlatformServices* PlatformServices::Current() {
  return currentPlatform;
}

}  // namespace engine
