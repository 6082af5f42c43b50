// The older release's plain settings file, read once by the migration.
#include <string>

#include "engine/platform/LegacyPrefs.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::LegacyPrefs prefs = engine::LegacyPrefs::Parse(AsText(data, size));
  // The keys the migration reads, as the types it reads them.
  for (const char* key : {"PlayCnt", "SEVolume", "UserID", "PlayerName", "a", ""}) {
    prefs.HasKey(key);
    prefs.GetInt(key, -1);
    prefs.GetFloat(key, -1.0f);
    prefs.GetString(key, "none");
  }
  if (prefs.Count() == 0) FUZZ_CHECK(!prefs.HasKey("PlayCnt"));
  return 0;
}
