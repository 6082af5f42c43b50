// Cost of one physics step on a court with a goal, through the engine's physics layer and with the
// same bodies in plain Bullet, for 1, 20 and 100 balls in play.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

constexpr float Dt = 0.02f;
constexpr float BallRadius = 0.12f;
// At 0.02 s a step, 150 steps give each throw three simulated seconds.
constexpr int RelaunchEvery = 150;  // steps; keeps balls flying instead of all asleep

// The size holds full edge lengths: the floor, 1 high and centred at -0.5, has its top at y = 0.
// The engine collider takes it as it is, the Bullet version halves it.
struct Box {
  glm::vec3 center, size;
  bool trigger;
  float bounciness;
};

// The court: floor, board, net pieces, goal zones and out-of-bounds zones.
const std::vector<Box>& CourtBoxes() {
  static const std::vector<Box> boxes = {
      {{0, -0.5f, 10}, {20, 1, 30}, false, 0.8f},             // floor
      {{0, 3.5f, 10.6f}, {1.8f, 1.05f, 0.05f}, false, 0.6f},  // board
      {{0, 2.8f, 10.35f}, {0.6f, 0.3f, 0.02f}, false, 0.0f},  // net, four sides
      {{0, 2.8f, 9.65f}, {0.6f, 0.3f, 0.02f}, false, 0.0f},
      {{0.35f, 2.8f, 10}, {0.02f, 0.3f, 0.6f}, false, 0.0f},
      {{-0.35f, 2.8f, 10}, {0.02f, 0.3f, 0.6f}, false, 0.0f},
      {{0, 3.25f, 10}, {0.6f, 0.15f, 0.6f}, true, 0},  // upper goal zone
      {{0, 2.55f, 10}, {0.6f, 0.15f, 0.6f}, true, 0},  // lower goal zone
      {{12, 0, 10}, {2, 4, 40}, true, 0},              // out of bounds
      {{-12, 0, 10}, {2, 4, 40}, true, 0},
      {{0, 0, -7}, {26, 4, 2}, true, 0},
      {{0, 0, 27}, {26, 4, 2}, true, 0},
  };
  return boxes;
}

// Twelve small spheres stand in for the rim. Neighbours are about 0.233 apart and 0.084 thick,
// which leaves gaps near 0.15, too narrow for a ball 0.24 across.
constexpr glm::vec3 RingCenter(0, 3.05f, 10);
constexpr float RingRadius = 0.45f, RingSphere = 0.042f;

// The point is relative to the ring's centre, in steps of 30 degrees: 0 gives (0, 0, 0.45) and 3
// gives about (0.45, 0, 0).
glm::vec3 RingPoint(int i) {
  const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 12.0f;
  return {RingRadius * std::sin(a), 0, RingRadius * std::cos(a)};
}

// Ball i's launch: a spread of shots towards the hoop, some short, some long.
void Launch(int i, glm::vec3& position, glm::vec3& velocity) {
  // Nothing here is random, so both benchmarks throw alike. Ball 23 starts in column 3 of row 2,
  // at (-0.8, 2.1, 0); its spread is 161 % 11 = 7, hence 0.2, and its velocity (0.6, 7.2, 9.2).
  position = {-2.0f + static_cast<float>(i % 10) * 0.4f, 1.5f + static_cast<float>(i / 10) * 0.3f, 0.0f};
  const float spread = static_cast<float>((i * 7) % 11) / 10.0f - 0.5f;
  velocity = {-position.x * 0.5f + spread, 7.0f + spread, 9.0f + spread};
}

// Calls the physics world's FixedStep directly instead of stepping whole frames, so the rest of
// the frame stays out of the figure. The scene is registered empty because its objects are added
// after loading.
void EngineStep(benchmark::State& state) {
  const int balls = static_cast<int>(state.range(0));
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::PhysicsWorld world;
  engine.AddSystem(world);
  engine.scenes().Register("Court", [](engine::Scene&) {});
  engine::Scene* scene = engine.scenes().LoadScene("Court");

  for (const Box& b : CourtBoxes()) {
    auto& o = scene->CreateObject("box");
    o.transform().SetPosition(b.center);
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.size = b.size;
    c.isTrigger = b.trigger;
    c.material.bounciness = b.bounciness;
  }
  auto& ring = scene->CreateObject("ring");
  ring.transform().SetPosition(RingCenter);
  for (int i = 0; i < 12; ++i) {
    auto& c = ring.AddComponent<engine::SphereCollider>();
    c.radius = RingSphere;
    c.center = RingPoint(i);
    c.material.bounciness = 0.6f;
  }
  std::vector<engine::Rigidbody*> bodies;
  for (int i = 0; i < balls; ++i) {
    auto& o = scene->CreateObject("ball");
    auto& c = o.AddComponent<engine::SphereCollider>();
    c.radius = BallRadius;
    c.material.bounciness = 0.8f;
    auto& rb = o.AddComponent<engine::Rigidbody>();
    rb.mass = 0.6f;
    // A throw at about 11.4 per second covers some 0.23 in one step, far more than the board's
    // thickness of 0.05, so a check of end positions alone could miss it.
    rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
    bodies.push_back(&rb);
  }
  auto relaunch = [&] {
    for (int i = 0; i < balls; ++i) {
      glm::vec3 p, v;
      Launch(i, p, v);
      bodies[i]->transform().SetPosition(p);
      bodies[i]->SetVelocity(v);
      bodies[i]->SetAngularVelocity(glm::vec3(0.0f));
    }
  };
  relaunch();
  int step = 0;
  for (auto _ : state) {
    // Relaunching stays inside the timed loop in both benchmarks and is spread over 150 steps. The
    // counter goes up first, so the first relaunch here comes at step 150.
    if (++step % RelaunchEvery == 0) relaunch();
    world.FixedStep(Dt);
  }
  state.counters["balls"] = balls;
}

// The same bodies straight in Bullet: default dispatcher, triggers as no-response objects.
void RawBulletStep(benchmark::State& state) {
  const int balls = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> statics;
  // The world and the body keep plain pointers only, so the shape must be kept alive by the caller
  // and the body by the statics list. A mass of 0 is what makes a body static in Bullet.
  auto addStatic = [&](btCollisionShape* shape, const btVector3& at, float bounciness, bool trigger) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(at);
    info.m_restitution = bounciness;
    auto body = std::make_unique<btRigidBody>(info);
    if (trigger)
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addRigidBody(body.get());
    statics.push_back(std::move(body));
  };
  for (const Box& b : CourtBoxes()) {
    // Bullet's box shape takes half extents, so the floor's 20 × 1 × 30 becomes 10 × 0.5 × 15.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
    addStatic(shapes.back().get(), btVector3(b.center.x, b.center.y, b.center.z), b.bounciness, b.trigger);
  }
  // All twelve children share one sphere shape. The compound does not own it, so both must outlive
  // the stepping.
  auto ring = std::make_unique<btCompoundShape>(true);
  auto ringSphere = std::make_unique<btSphereShape>(RingSphere);
  for (int i = 0; i < 12; ++i) {
    btTransform t;
    t.setIdentity();
    const glm::vec3 p = RingPoint(i);
    t.setOrigin(btVector3(p.x, p.y, p.z));
    ring->addChildShape(t, ringSphere.get());
  }
  addStatic(ring.get(), btVector3(RingCenter.x, RingCenter.y, RingCenter.z), 0.6f, false);

  btSphereShape ballShape(BallRadius);
  btVector3 inertia;
  // Without an inertia Bullet would treat the balls as unable to turn. For this solid sphere it is
  // 0.4 × 0.6 × 0.12², about 0.0035 on each axis.
  ballShape.calculateLocalInertia(0.6f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < balls; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(0.6f, nullptr, &ballShape, inertia);
    info.m_restitution = 0.8f;
    auto body = std::make_unique<btRigidBody>(info);
    // The sweep applies only when a ball moves more than 0.05 in a step, which at 0.02 s means
    // faster than 2.5 per second. It needs a swept radius above zero as well.
    body->setCcdMotionThreshold(0.05f);
    body->setCcdSweptSphereRadius(BallRadius);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }
  auto relaunch = [&] {
    for (int i = 0; i < balls; ++i) {
      glm::vec3 p, v;
      Launch(i, p, v);
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(p.x, p.y, p.z));
      bodies[i]->setWorldTransform(t);
      bodies[i]->setInterpolationWorldTransform(t);
      bodies[i]->setLinearVelocity(btVector3(v.x, v.y, v.z));
      bodies[i]->setAngularVelocity(btVector3(0, 0, 0));
      // A ball that has come to rest may be asleep, and setting its velocity does not wake it;
      // without this call it could stay where it was put.
      bodies[i]->activate(true);
    }
  };
  relaunch();
  int step = 0;
  for (auto _ : state) {
    if (++step % RelaunchEvery == 0) relaunch();
    // Zero substeps makes Bullet advance once by exactly the time given, with no accumulator or
    // interpolation, to match one FixedStep.
    world.stepSimulation(Dt, 0, Dt);
  }
  // Locals die in reverse order, so the bodies would go before the world that still points at
  // them. They are taken out of the world first.
  for (auto& b : bodies) world.removeRigidBody(b.get());
  for (auto& b : statics) world.removeRigidBody(b.get());
  state.counters["balls"] = balls;
}

}  // namespace

BENCHMARK(EngineStep)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBulletStep)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
