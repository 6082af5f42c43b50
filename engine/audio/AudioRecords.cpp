/*
 * Gives each music action the text under which it can be written out.
 */
#include "engine/audio/AudioRecords.h"

namespace engine {

const char* MusicActionName(MusicAction action) {
  switch (action) {
    case MusicAction::SetClip: return "setClip";
    case MusicAction::SetVolume: return "setVolume";
    case MusicAction::SetLooping: return "setLooping";
    case MusicAction::Seek: return "seek";
    case MusicAction::Play: return "play";
    case MusicAction::Stop: return "stop";
    case MusicAction::Pause: return "pause";
    case MusicAction::Resume: return "resume";
    case MusicAction::Ended: return "ended";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // about a missing action.
  return "?";
}

}  // namespace engine
