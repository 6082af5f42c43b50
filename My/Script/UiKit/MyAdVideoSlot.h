#pragma once

#include <string>

#include "My/Script/UiKit/UiBuilder.h"

class MyAdVideoManager;

namespace ui {

// A promotion video slot: a waiting note until the video plays, then the video aspect-fitted
// into `layout`, a tap on it opening the video's jump target. `index` picks the video of the
// configuration in the maker's dialog; elsewhere the slot plays a random one and slides in.
MyAdVideoManager& MyAdVideoSlot(engine::GameObject& parent, const std::string& name, const Layout& layout,
                                bool forTovrinWall, int index);

}  // namespace ui
