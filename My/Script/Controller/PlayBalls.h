#pragma once

class Launcher;

// What every play scene does with the balls that were shot.
namespace play_balls {

// Shot balls lower than this are rolling on the floor; higher ones may still drop in.
inline constexpr float FloorBallHeight = 1.0f;
inline constexpr float InFlightHeight = 2.0f;

// Pushes balls rolling on the floor sideways and towards the player, into the out-of-bounds zones;
// once per physics step.
void SweepFloor();
// A shot ball under the launcher's ball parent is still up high and moving: the game must wait
// for it. A ball asleep or at rest up there (on a rim, on a board's edge, caught between boards)
// will never come down and counts as landed.
bool AnyBallUpHigh(const Launcher* launcher);

}  // namespace play_balls
