#pragma once

#include "engine/platform/Browser.h"
#include "engine/platform/Device.h"
#include "engine/platform/DurableWriter.h"
#include "engine/platform/Folders.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/LegacyPrefs.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Share.h"

namespace engine {

class JobRunner;

// Everything the game asks of "the phone" besides drawing and sound, made once by the host
// from the command line and reachable from the game through Current().
class PlatformServices {
 public:
  // `writes`: a run with a window makes its synced writes on the writer's own thread, so that no
  // frame waits on the disk; a headless run makes them at once.
  PlatformServices(Device device, Folders folders, JobRunner& jobs,
                   DurableWriter::Mode writes = DurableWriter::Mode::Inline);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  // Null while no platform is up (unit tests of pure rules).
  static PlatformServices* Current();

  Device device;
  Folders folders;
  // Whether the persistent data folder took a file at start: without it nothing the player does
  // is kept past the run (the store lives in memory only), and the game says so.
  bool persistentDataWritable = false;
  // Settings, play log, the SDKs' preferences and downloads reach the disk through it. Made
  // before everything that saves through it, so that it goes after them.
  DurableWriter writer;
  PrefsStore prefs;
  LegacyPrefs legacyPrefs;
  HttpClient http;
  Browser browser;
  Share share;
};

}  // namespace engine
