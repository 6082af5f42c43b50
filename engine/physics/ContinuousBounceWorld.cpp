/*
 * Replaces Bullet's predictive contacts with touching ones that carry the colliders' materials,
 * and remembers each gap it closed. During a step createPredictiveContacts refills the list; after
 * the step CorrectEarlyBounces uses it to shift the pushed bodies and empties it. The entries
 * point into Bullet's own manifolds, so they must be used before the next step replaces those.
 */
#include "engine/physics/ContinuousBounceWorld.h"

#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsBody.h"

namespace engine {
namespace {
// Bullet does not say which child of a compound the sweep met; the nearest one it is.
int NearestChild(const btCollisionObject& object, const btVector3& point) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (!shape->isCompound()) return -1;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  int best = -1;
  btScalar bestDistance = BT_LARGE_FLOAT;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    btVector3 center;
    btScalar radius;
    compound->getChildShape(i)->getBoundingSphere(center, radius);
    const btVector3 world = object.getWorldTransform() * (compound->getChildTransform(i) * center);
    // Distance to the child's bounding sphere, not its centre: a child 3 away with radius 2.5
    // (0.5) beats one 1 away with radius 0.2 (0.8).
    const btScalar d = (world - point).length() - radius;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}
}  // namespace

void ContinuousBounceWorld::CorrectEarlyBounces() {
  for (const EarlyBounce& b : bounces_) {
    if (b.manifold->getNumContacts() <= b.point) continue;
    // Without an impulse the solver did not push the body off this contact, so there is no early
    // rebound to take back.
    if (!(b.manifold->getContactPoint(b.point).m_appliedImpulse > 0)) continue;
    btTransform pose = b.body->getWorldTransform();
    // With gap 0.1, restitution 0.5, speed 10 and a 0.02 s step, the solver ends 0.2 off the
    // surface. A real bounce ends at 0.05, so the shift is 0.1 * 1.5 = 0.15.
    pose.setOrigin(pose.getOrigin() - b.normal * (b.gap * (1 + b.restitution)));
    b.body->setWorldTransform(pose);
  }
  bounces_.clear();
}

void ContinuousBounceWorld::createPredictiveContacts(btScalar timeStep) {
  btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
  bounces_.clear();
  for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
    btPersistentManifold* m = m_predictiveManifolds[i];
    auto* body = const_cast<btCollisionObject*>(m->getBody0());
    const btCollisionObject* other = m->getBody1();
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& p = m->getContactPoint(j);
      p.m_index1 = NearestChild(*other, p.m_positionWorldOnB);
      const PhysicsBody* a = BodyOf(body);
      const PhysicsBody* b = BodyOf(other);
      const ColliderSlot* sa = a ? a->SolidSlot(p.m_index0) : nullptr;
      const ColliderSlot* sb = b ? b->SolidSlot(p.m_index1) : nullptr;
      if (sa && sb) {
        const PhysicMaterial& ma = sa->material;
        const PhysicMaterial& mb = sb->material;
        p.m_combinedRestitution =
            PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
        p.m_combinedFriction = PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine,
                                                       mb.dynamicFriction, mb.frictionCombine);
      }
      const btScalar gap = p.getDistance();
      if (gap > 0) {
        p.setDistance(0);
        bounces_.push_back(
            {btRigidBody::upcast(body), m, j, p.m_normalWorldOnB, gap, p.m_combinedRestitution});
      }
    }
  }
}

}  // namespace engine
