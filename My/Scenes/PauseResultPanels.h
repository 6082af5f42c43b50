#pragma once

namespace engine {
class GameObject;
}
class Pause;
class PauseHoops;
class Result;
class ResultHoops;

// The pause button and the pause panel of a course or training stage, placed in the stage's
// screen canvas. The pause button sits at the top right of the canvas; the panel fills it and
// stays transparent to touches until it opens. Pause::objButtonPause is the pause button (the
// game controller's btnPause). Build it before the result panel, so that the result, drawn on
// top, also answers first to taps by name.
Pause& BuildPausePanel(engine::GameObject& canvas);
// The same pause button and panel for HOOP-9, with the replay of the current round.
PauseHoops& BuildPauseHoopsPanel(engine::GameObject& canvas);

// The result panel of a course or training stage, placed in the stage's screen canvas. It stays
// switched off until Result::ShowResult opens it.
Result& BuildResultPanel(engine::GameObject& canvas);
// The HOOP-9 result panel: one score, the swish rate, the grade; title, retry, ranking, share.
ResultHoops& BuildResultHoopsPanel(engine::GameObject& canvas);
