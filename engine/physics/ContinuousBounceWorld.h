#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine {

// Bullet's dynamics world with one change to continuous collision, which as Bullet does it
// leaves a ball caught by it without bounce: its predictive contact carries no restitution and
// holds the ball back by the gap still to go, so the ball arrives with nothing left to rebound.
// This world gives those contacts the colliders' materials and solves them as touching (the ball
// leaves with its bounce speed); after the step, CorrectEarlyBounces moves every ball the solver
// pushed off such a contact back by the distance it rebounded too early, so it ends the step
// where a real bounce off the surface would have put it.
class ContinuousBounceWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Call once after each stepSimulation.
  void CorrectEarlyBounces();

 protected:
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  struct EarlyBounce {
    btRigidBody* body;
    btPersistentManifold* manifold;
    int point;
    btVector3 normal;  // from the surface towards the ball
    btScalar gap;
    btScalar restitution;
  };

  std::vector<EarlyBounce> bounces_;
};

}  // namespace engine
