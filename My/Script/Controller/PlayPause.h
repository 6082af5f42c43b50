#pragma once

namespace engine {
class GameObject;
}
class Launcher;

// Pausing and resuming a game, the same in every game mode.
namespace play_pause {

// Phase GamePause, the game's clock at 0, the launcher paused, the pause button hidden,
// the run's game state PAUSE.
void Pause(Launcher* launcher, engine::GameObject* pauseButton);
// Back to phase Game with the clock running, the launcher live, the pause button shown, the
// run's game state PLAYING and the banner hidden.
void Resume(Launcher* launcher, engine::GameObject* pauseButton);
// Before a scene change from the pause or result panel: the clock runs and the launcher is no
// longer paused.
void ReleaseClock(Launcher* launcher);

}  // namespace play_pause
