/*
 * Plays the effects and the single music track through the current AudioSystem, which is looked up
 * at each use and may be absent. The first instance to awake becomes the shared one and loads the
 * clips; Start then applies the volumes and preloads the effects. A volume of 0 switches its kind
 * of sound off, and the play and fade methods check those flags first. Title and game music are
 * two positions in one clip, so changing between them means stopping, seeking and fading rather
 * than changing files.
 */
#include "My/Script/Manager/SoundManager.h"

#include <filesystem>

#include "My/Script/Manager/DataManager.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformServices.h"

namespace {
SoundManager* instance = nullptr;

// The order must match the SEID values, since an id is used directly as the index here, in
// audioClipSEs and in playedFrame_. A name is also the file name of its clip, so GoalIn (7) loads
// "GoalIn.wav".
constexpr std::array<const char*, SEIDCount> kSEIDNames{
    "BallDon",         "ButtonOn",    "ButtonBack", "ButtonPause", "Completed", "Failed",     "Result",
    "GoalIn",          "Shot",        "Swish",      "TimeCount",   "TimeUp",    "GoodNormal", "GoodUp",
    "ExcellentNormal", "ExcellentUp", "ButtonTi",   "Ka",          "Unlock",    "Error"};
}  // namespace

const char* SEIDName(SEID id) {
  const int i = static_cast<int>(id);
  return i >= 0 && i < SEIDCount ? kSEIDNames[static_cast<std::size_t>(i)] : "";
}

SoundManager* SoundManager::Instance() {
  return instance;
}

engine::AudioSystem* SoundManager::Audio() {
  return engine::AudioService::Current();
}

void SoundManager::Awake() {
  // A second copy removes its own object and leaves the first one, with its loaded clips and
  // running music, in charge.
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  LoadClips();
}

void SoundManager::OnDestroy() {
  // The check keeps a rejected duplicate from clearing the pointer to the instance still in use.
  if (instance == this) instance = nullptr;
}

void SoundManager::LoadClips() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) return;
  const std::filesystem::path sounds = std::filesystem::path(platform->folders.assets()) / "sounds";
  for (int i = 0; i < SEIDCount; ++i)
    audioClipSEs[static_cast<std::size_t>(i)] = engine::AudioSystem::LoadClip(
        sounds / "se" / (std::string(kSEIDNames[static_cast<std::size_t>(i)]) + ".wav"));
  audioClipBGM_Title = engine::AudioSystem::LoadClip(sounds / "bgm" / "bgm_main.ogg");
}

void SoundManager::Start() {
  if (instance != this) return;
  SetVolume();
  if (engine::AudioSystem* audio = Audio()) {
    for (const engine::ClipHandle& clip : audioClipSEs) audio->PreloadEffect(clip);
    // The title music runs on into the game music and round again, for as long as a menu stays.
    audio->SetMusicLooping(true);
  }
}

float SoundManager::StoredBGMVolume() const {
  if (const DataManager* data = DataManager::Instance()) return data->BGMVolume;
  return volumeBGM_;
}

void SoundManager::SetVolume() {
  // Without a DataManager the current volumes are applied again, which still brings the on/off
  // flags and the music volume into line.
  const DataManager* data = DataManager::Instance();
  SetVolumeSE(data ? data->SEVolume : volumeSE_);
  SetVolumeBGM(data ? data->BGMVolume : volumeBGM_);
}

void SoundManager::SetVolumeSE(float v) {
  volumeSE_ = v;
  IsSEOn = v > 0.0f;
}

// Music that is already playing is not stopped at volume 0, only silenced.
void SoundManager::SetVolumeBGM(float v) {
  volumeBGM_ = v;
  IsBGMOn = v > 0.0f;
  if (engine::AudioSystem* audio = Audio()) audio->SetMusicVolume(v);
}

void SoundManager::PlaySE(SEID id) {
  const int i = static_cast<int>(id);
  if (i < 0 || i >= SEIDCount) {
    engine::Log::Warning("sound: no effect with id " + std::to_string(i));
    return;
  }
  if (!IsSEOn) return;
  engine::AudioSystem* audio = Audio();
  const engine::ClipHandle& clip = audioClipSEs[static_cast<std::size_t>(i)];
  if (!audio || !clip) return;
  // The frame number is compared per effect, so Shot and Swish can sound in the same frame while a
  // second Shot is dropped.
  const std::uint64_t frame = engine::Time::frameCount();
  std::uint64_t& last = playedFrame_[static_cast<std::size_t>(i)];
  if (last == frame) return;
  // Recorded only after the checks above, so a call dropped for a missing clip or switched-off
  // effects does not use up the frame.
  last = frame;
  audio->PlayOneShot(clip, volumeSE_);
}

// Changes the volume of the audio system but not volumeBGM_, so the player's setting survives a
// fade to 0. Callers may add their own completion step to the returned tween.
engine::Tween& SoundManager::FadeMusicTo(float to, double seconds) {
  return engine::Engine::Current()
      .tweens()
      .To(
          [] {
            engine::AudioSystem* a = Audio();
            return a ? a->MusicVolume() : 0.0f;
          },
          [](float v) {
            if (engine::AudioSystem* a = Audio()) a->SetMusicVolume(v);
          },
          to, seconds)
      .SetEase(engine::Ease::Linear)
      .SetLink(*this);
}

void SoundManager::FadeOutAndStop(double seconds) {
  engine::AudioSystem* audio = Audio();
  if (!IsBGMOn || !audio || !audio->IsMusicPlaying()) return;
  // Stopping waits for the end of the fade; done earlier, it would cut the music off audibly.
  FadeMusicTo(0.0f, seconds).OnComplete([] {
    if (engine::AudioSystem* a = Audio()) a->StopMusic();
  });
}

void SoundManager::PlayBGMTitle() {
  engine::AudioSystem* audio = Audio();
  if (!IsBGMOn || !audio) return;
  // Going from menu to menu does not restart the track. The game music is the same clip, so a call
  // while that plays changes nothing either.
  if (audioClipBGM_Title && audio->MusicClip() == audioClipBGM_Title && audio->IsMusicPlaying()) return;
  audio->SetMusicClip(audioClipBGM_Title);
  // A player paused for an ad would otherwise resume where it stood instead of starting over.
  audio->StopMusic();
  // An earlier fade-out leaves the volume at 0, so it has to be set again before playing.
  audio->SetMusicVolume(StoredBGMVolume());
  audio->SetMusicTime(0.0);
  audio->PlayMusic();
}

void SoundManager::FadeOutBGMTitle() {
  FadeOutAndStop(TitleFadeOutSeconds);
}

void SoundManager::PlayBGMGame() {
  engine::AudioSystem* audio = Audio();
  if (!IsBGMOn || !audio) return;
  audio->StopMusic();
  // Silenced before PlayMusic, so that the jump to the game section is not heard at full volume.
  audio->SetMusicVolume(0.0f);
  // The title may never have played (music switched on only later): the game needs the track too.
  audio->SetMusicClip(audioClipBGM_Title);
  audio->SetMusicTime(GameMusicStartSeconds);
  audio->PlayMusic();
  const float target = StoredBGMVolume();
  FadeMusicTo(target, GameFadeInSeconds).OnComplete([target] {
    if (engine::AudioSystem* a = Audio()) a->SetMusicVolume(target);
  });
}

void SoundManager::FadeOutBGMGame(float seconds) {
  FadeOutAndStop(seconds);
}

void SoundManager::FadeOutInBGMForAds(bool fadeOut, float seconds, std::function<void()> done) {
  engine::AudioSystem* audio = Audio();
  if (!IsBGMOn || !audio) {
    if (done) done();
    return;
  }
  if (fadeOut) {
    if (!audio->IsMusicPlaying()) {
      if (done) done();
      return;
    }
    // Pausing instead of stopping keeps the position for the later fade-in. The callback runs
    // after the pause, when the music is already silent.
    FadeMusicTo(0.0f, seconds).OnComplete([done = std::move(done)] {
      if (engine::AudioSystem* a = Audio()) a->PauseMusic();
      if (done) done();
    });
    return;
  }
  audio->ResumeMusic();
  FadeMusicTo(StoredBGMVolume(), seconds).OnComplete([done = std::move(done)] {
    if (done) done();
  });
}
