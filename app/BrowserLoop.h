#pragma once

#include <functional>
#include <string>

namespace app {

// The browser build's frame loop: every `animationFrames`-th animation frame of the page calls
// `frame` (2: 30 times a second on a 60 Hz screen) until it returns false; then `end` runs once for the exit code, the loop stops
// and both functions, with everything they hold, are let go. Returns at once: the page's event
// loop runs the frames.
void RunInBrowser(std::function<bool()> frame, std::function<int()> end, int animationFrames);

// Sends a file the run wrote (a state dump, a screenshot) to where the page's ?dump names.
void HandOutToPage(const std::string& file);

}  // namespace app
