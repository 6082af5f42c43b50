#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"

// An engine on the manual clock with one running scene to put objects in, and a known screen.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : engine(std::make_unique<engine::ManualClock>()) {
    engine::Screen::Set(540, 960);
    engine.scenes().Register("Test", [](engine::Scene&) {});
    scene = engine.scenes().LoadScene("Test");
  }

  engine::GameObject& Object(const char* name) { return scene->CreateObject(name); }

  engine::Engine engine;
  engine::Scene* scene = nullptr;
};
