// The desktop's sound opens on a worker thread; what the game asked of the music meanwhile must
// arrive at the device as if it had been there from the start.
#include "engine/audio/DeferredBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingBackend.h"

namespace {
using engine::AudioFormat;
using engine::DeferredBackend;
using engine::MusicAction;
using engine::MusicState;
using engine::RecordingBackend;

engine::ClipHandle Clip(const char* name, double seconds = 60.0) {
  return std::make_shared<engine::AudioClip>(name, AudioFormat::Ogg, seconds);
}

// The device "opens" when the test says so; the recording stands for it.
struct GatedOpening {
  std::promise<void> gate;
  RecordingBackend* device = nullptr;
  DeferredBackend backend{[this, ready = gate.get_future().share()] {
    ready.wait();
    auto recording = std::make_unique<RecordingBackend>();
    device = recording.get();
    return DeferredBackend::Opened{std::move(recording), ""};
  }};
  void Open() {
    gate.set_value();
    backend.WaitForOpening();
  }
};
}  // namespace

TEST(DeferredBackend, MusicStateMovesToTheDeviceAtTheFirstFrameAfterItOpened) {
  struct Case {
    const char* name;
    void (*act)(DeferredBackend&);
    MusicState state;
    double position;
  };
  const Case cases[] = {
      {"playing", [](DeferredBackend& b) { b.PlayMusic(); }, MusicState::Playing, 1.5},
      {"paused",
       [](DeferredBackend& b) {
         b.PlayMusic();
         b.PauseMusic();
       },
       MusicState::Paused, 0.0},
      {"stopped", [](DeferredBackend&) {}, MusicState::Stopped, 0.0},
  };
  for (const Case& c : cases) {
    GatedOpening g;
    DeferredBackend& b = g.backend;
    b.BeginFrame(1, 0.0);
    EXPECT_EQ(b.Name(), "opening") << c.name;
    b.SetMusicClip(Clip("Title"));
    b.SetMusicVolume(0.4f);
    b.SetMusicLooping(false);
    c.act(b);
    b.Update(1.5);
    const double position = b.MusicTime();
    EXPECT_DOUBLE_EQ(position, c.position) << c.name;
    b.PlayOneShot(Clip("BallDon", 0.3), 1.0f);  // nothing can sound yet: dropped

    g.Open();
    EXPECT_FALSE(b.open()) << "the handover waits for a frame";
    b.BeginFrame(2, 1.5);
    ASSERT_TRUE(b.open()) << c.name;
    ASSERT_NE(g.device, nullptr);
    EXPECT_EQ(b.Name(), "recording");
    EXPECT_EQ(g.device->MusicStatus(), c.state) << c.name;
    EXPECT_DOUBLE_EQ(g.device->MusicTime(), c.position) << c.name;
    EXPECT_TRUE(g.device->Effects().empty());
    bool clip = false, volume = false, looping = false;
    for (const engine::MusicEvent& e : g.device->MusicEvents()) {
      clip |= e.action == MusicAction::SetClip && e.clipName == "Title";
      volume |= e.action == MusicAction::SetVolume && std::abs(e.value - 0.4) < 1e-6;
      looping |= e.action == MusicAction::SetLooping && e.value == 0.0;
    }
    EXPECT_TRUE(clip && volume && looping) << c.name;

    // From now on everything goes straight through.
    b.PlayOneShot(Clip("BallDon", 0.3), 1.0f);
    EXPECT_EQ(g.device->Effects().size(), 1u);
    b.StopMusic();
    EXPECT_EQ(g.device->MusicStatus(), MusicState::Stopped);
  }
}

TEST(DeferredBackend, PreloadsReachTheDeviceOneAFrameInTheOrderAsked) {
  // Asked for before the device opened and after it took over: neither lands all in one frame.
  GatedOpening g;
  DeferredBackend& b = g.backend;
  b.PreloadEffect(Clip("BallDon", 0.3));
  b.BeginFrame(1, 0.0);
  g.Open();
  b.BeginFrame(2, 0.1);
  ASSERT_TRUE(b.open());
  b.PreloadEffect(Clip("Swish", 0.3));
  b.PreloadEffect(Clip("GoalIn", 0.3));
  const std::vector<std::string> expected = {"BallDon", "Swish", "GoalIn"};
  for (std::size_t frame = 3; frame <= 5; ++frame) {
    EXPECT_EQ(g.device->Preloaded(),
              std::vector<std::string>(expected.begin(), expected.begin() + (frame - 2)))
        << "before frame " << frame;
    b.BeginFrame(frame, 0.1 * frame);
  }
  EXPECT_EQ(g.device->Preloaded(), expected);
}

TEST(DeferredBackend, NoDeviceRunsSilentAndForgetsItsPreloads) {
  DeferredBackend b([] { return DeferredBackend::Opened{nullptr, "no such driver"}; });
  b.PreloadEffect(Clip("BallDon", 0.3));
  b.WaitForOpening();
  b.BeginFrame(1, 0.0);
  EXPECT_EQ(b.Name(), "silent");
  EXPECT_FALSE(b.open());
  b.SetMusicClip(Clip("Title"));
  b.PlayMusic();
  b.PlayOneShot(Clip("BallDon", 0.3), 1.0f);
  EXPECT_EQ(b.MusicStatus(), MusicState::Playing);  // the stand-in keeps the music's clock going
}
