#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Layers.h"
#include "engine/physics/RaycastHit.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;

namespace engine {

class Collider;
class ContinuousBounceWorld;
class GameObject;
class PhysicsBody;
class Rigidbody;

// The simulation. The host creates one before loading scenes and adds it to the engine
// (engine.AddSystem(world)); colliders and rigid bodies join it when they are enabled and leave
// it when they are disabled or destroyed.
//
// Each fixed step: poses written to Transforms since the last step are taken over, Bullet runs
// exactly one step of that length, the new poses go back to the Transforms, and the trigger-enter
// and contact-begin events of that step are delivered to the components of both objects, triggers
// first, each kind in the order the colliders joined the world.
class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld() override;

  // The world components join; null when none exists.
  static PhysicsWorld* Current();

  void FixedStep(double seconds) override;
  // Starts Bullet's world afresh and builds every body again at the next step, in the order the
  // bodies joined: what Bullet keeps from earlier scenes (its pair caches, its tree, its proxy
  // numbers) decides the order in which contacts are solved, so a scene that starts on a
  // restarted world plays the same whatever was played before it. For the moment a scene
  // comes up, before anything in it moves: bodies lose their velocities.
  void Restart();

  glm::vec3 gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& g) { gravity_ = g; }

  // Layers collide with each other (and fire triggers) unless this pair is ignored. Throws
  // std::out_of_range for a layer outside 0..31.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Bit mask of the layers `layer` collides with.
  std::uint32_t CollisionMask(int layer) const;

  // The nearest collider on a layer in `layerMask` whose surface the ray crosses within
  // `maxDistance`. A ray starting inside a collider does not hit that collider.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
               std::uint32_t layerMask, RaycastHit& hit, bool includeTriggers = true);

  // Objects with physics, and the Bullet objects they made (diagnostics and leak checks).
  std::size_t bodyCount() const { return bodies_.size(); }
  int bulletObjectCount() const;

  // Plumbing for the components.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddRigidbody(Rigidbody& rigidbody);
  void RemoveRigidbody(Rigidbody& rigidbody);

 private:
  struct PairKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const {
      return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
  };
  using PairSet = std::unordered_set<PairKey, PairHash>;
  struct TriggerEvent;
  struct ContactEvent;
  class TriggerQuery;

  void MakeBulletWorld();
  PhysicsBody& BodyFor(GameObject& object);
  void EraseIfEmpty(PhysicsBody& body);
  int GroupOf(int layer) const;
  int MaskOf(int layer) const;
  // Brings every body in line with its components and Transform.
  void Sync();
  void SyncBody(PhysicsBody& body);
  void BeforeStep(float dt);
  void AfterStep();
  void CollectTriggers(std::vector<TriggerEvent>& out);
  void CollectContacts(std::vector<ContactEvent>& out);
  void Dispatch(std::vector<TriggerEvent>& triggers, std::vector<ContactEvent>& contacts);

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<ContinuousBounceWorld> world_;

  std::vector<std::unique_ptr<PhysicsBody>> bodies_;  // in the order their objects joined
  std::unordered_map<const GameObject*, PhysicsBody*> byObject_;
  std::array<std::uint32_t, Layers::Count> masks_;
  std::uint64_t filterVersion_ = 1;
  std::uint64_t nextColliderId_ = 1;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  PairSet touching_;   // solid pairs in contact after the last step
  PairSet inTrigger_;  // (trigger, collider) pairs overlapping after the last step
};

}  // namespace engine
