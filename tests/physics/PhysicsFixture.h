/*
 * Shared ground for the physics tests: it sets up an engine, a physics world and an empty scene,
 * and offers helpers that fill the scene. Ball, Box and Ring each attach a Probe, which turns
 * physics events into strings in one log. A test steps frames with Steps or StepsUntil, then reads
 * the log through Count or the full contact data through ProbeOf.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

// Writes the physics events its object hears into a shared log: "Upper<Ball" for a trigger
// enter, "Ball|Floor" for a contact begin.
class Probe : public engine::Component {
 public:
  // Keeps a raw pointer, so the log must outlive the probe.
  explicit Probe(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(engine::Collider& other) override {
    log_->push_back(gameObject().name() + "<" + other.gameObject().name());
  }
  void OnCollisionEnter(const engine::Collision& c) override {
    // The listener's own name comes first, so one touch between two probed objects yields two
    // entries, Ball|Floor and Floor|Ball.
    log_->push_back(gameObject().name() + "|" + c.gameObject->name());
    collisions.push_back(c);
  }
  std::vector<engine::Collision> collisions;

 private:
  std::vector<std::string>* log_;
};

// An engine on the manual clock at 50 frames a second (one physics step per frame) with a
// physics world and one running scene.
class PhysicsTest : public ::testing::Test {
 protected:
  // Must match the frame rate fixed in the constructor: 1 / 50 = 0.02.
  static constexpr float Dt = 0.02f;

  PhysicsTest() : engine(std::make_unique<engine::ManualClock>()) {
    engine.FixFrameRate(50);
    engine.AddSystem(world);
    engine.scenes().Register("S", [](engine::Scene&) {});
    scene = engine.scenes().LoadScene("S");
    engine::Layers::Define(BallLayer, "Ball");
    engine::Layers::Define(LauncherLayer, "Launcher");
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.StepFrame();
  }
  // Returns the number of steps taken, or -1 if the limit runs out. The condition is tested only
  // after a step, so success is at least 1 and callers can check for a result above 0.
  template <class F>
  int StepsUntil(F&& condition, int limit) {
    for (int i = 1; i <= limit; ++i) {
      engine.StepFrame();
      if (condition()) return i;
    }
    return -1;
  }

  engine::GameObject& Ball(const std::string& name, glm::vec3 at, float radius = 0.12f, float mass = 0.6f) {
    auto& o = scene->CreateObject(name);
    o.transform().SetPosition(at);
    o.SetLayer(BallLayer);
    auto& c = o.AddComponent<engine::SphereCollider>();
    c.radius = radius;
    c.material.bounciness = 0.8f;
    auto& rb = o.AddComponent<engine::Rigidbody>();
    rb.mass = mass;
    rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
    o.AddComponent<Probe>(&log);
    return o;
  }

  // No Rigidbody is added; a test that wants a kinematic box adds its own. The size holds full
  // edge lengths, so height 1 centred at -0.5 puts the top at 0.
  engine::GameObject& Box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
    auto& o = scene->CreateObject(name);
    o.transform().SetPosition(at);
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    o.AddComponent<Probe>(&log);
    return o;
  }

  // A hoop ring lying flat: `count` small spheres on a circle around `center`.
  engine::GameObject& Ring(glm::vec3 center, float radius = 0.45f, float sphere = 0.042f, int count = 12) {
    auto& o = scene->CreateObject("Ring");
    o.transform().SetPosition(center);
    for (int i = 0; i < count; ++i) {
      const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(count);
      auto& c = o.AddComponent<engine::SphereCollider>();
      c.radius = sphere;
      // With the defaults the spheres sit 30 degrees apart: i = 0 at z = 0.45, i = 3 at x = 0.45,
      // i = 6 at z = -0.45.
      c.center = glm::vec3(radius * std::sin(a), 0.0f, radius * std::cos(a));
      c.material.bounciness = 0.6f;
    }
    o.AddComponent<Probe>(&log);
    return o;
  }

  // Dereferences without a check, so the object must already have a Rigidbody.
  static engine::Rigidbody& Body(engine::GameObject& o) { return *o.GetComponent<engine::Rigidbody>(); }
  static Probe& ProbeOf(engine::GameObject& o) { return *o.GetComponent<Probe>(); }
  // Matches whole entries, so the order of the names matters.
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }

  // A layer index, not a mask; ray queries need 1u << 8.
  static constexpr int BallLayer = 8;
  static constexpr int LauncherLayer = 9;

  // Declared before engine and so destroyed after it, because probes point here.
  std::vector<std::string> log;
  engine::Engine engine;
  engine::PhysicsWorld world;
  engine::Scene* scene = nullptr;
};
