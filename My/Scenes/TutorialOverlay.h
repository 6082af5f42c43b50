#pragma once

namespace engine {
class GameObject;
}
class Pause;
class TutorialController;

// The first stage's tutorial overlay on the stage canvas: the finger, the two notes and the
// help switch. Build it before the pause panel, so that the panel covers it.
TutorialController& BuildTutorialOverlay(engine::GameObject& canvas);
// The pause panel's part in the tutorial: the score list above the dialog, which moves down to
// make room for it while the tutorial runs.
void AttachTutorialToPause(TutorialController& tutorial, Pause& pause);
