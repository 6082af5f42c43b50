/*
 * Forwards the static physics calls to whichever PhysicsWorld is current, looked up afresh on each
 * call, and gives a neutral answer when there is none.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      std::uint32_t layerMask, RaycastHit& hit, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Current();
  return world && world->Raycast(origin, direction, maxDistance, layerMask, hit, includeTriggers);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // Without a world the setting is dropped, not kept for a world made later; SetGravity behaves
  // the same way.
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsWorld* world = PhysicsWorld::Current();
  return world && world->GetIgnoreLayerCollision(layerA, layerB);
}

glm::vec3 Physics::gravity() {
  PhysicsWorld* world = PhysicsWorld::Current();
  // Callers without a world still get ordinary downward gravity rather than zero.
  return world ? world->gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const glm::vec3& g) {
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->SetGravity(g);
}

}  // namespace engine
