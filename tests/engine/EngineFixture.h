#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

// An engine on the manual clock with one running scene "Test" to put objects in.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(std::make_unique<engine::ManualClock>()) {
    engine.scenes().Register("Test", [](engine::Scene&) {});
    scene = engine.scenes().LoadScene("Test");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.StepFrame();
  }
  // Step until the condition holds; returns the frames it took, or -1 after `limit` frames.
  template <class F>
  int FramesUntil(F&& condition, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      engine.StepFrame();
      if (condition()) return i;
    }
    return -1;
  }

  // Before the engine, so that components logging from OnDestroy at shutdown still have it.
  std::vector<std::string> log;
  engine::Engine engine;
  engine::Scene* scene = nullptr;
};

// Writes every lifecycle call into a shared log as "name:Step".
class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { ++fixedUpdates; }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  int fixedUpdates = 0;

 private:
  void Note(const char* step) { log_->push_back(name_ + ":" + step); }
  std::vector<std::string>* log_;
  std::string name_;
};
