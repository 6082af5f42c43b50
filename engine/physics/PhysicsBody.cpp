/*
 * Builds, moves and removes the Bullet objects that stand for one game object. Build turns the
 * colliders into shapes, keeping one slot per collider so a contact can be traced back, and
 * Teardown undoes it after saving a dynamic body's motion in its Rigidbody. In between,
 * FollowTransform carries Transform writes into Bullet and WritePoseToTransform carries simulated
 * poses out. Both record the Transform's version, which is how a write from elsewhere is told
 * apart from the simulation's own. The recorded kind, mass and shapes let NeedsRebuild decide
 * whether the built objects still fit.
 */
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {
// Bullet rounds box edges by its margin; a thin board keeps its real thickness only with a
// margin well below half of it.
constexpr btScalar BoxMargin = 0.04f;
// Floors for degenerate input: a shape scaled to zero keeps a tiny extent, and a dynamic body a
// tiny mass.
constexpr float MinExtent = 1e-4f;
constexpr float MinMass = 1e-7f;

// The centre keeps the sign of the scale, so mirroring moves it to the other side, while sizes
// turn positive. A sphere stays a sphere by taking the largest axis: radius 0.5 under scale (1, 2,
// 3) becomes 1.5.
ColliderShape Scaled(const ColliderShape& s, const glm::vec3& scale) {
  ColliderShape out = s;
  out.center = s.center * scale;
  const glm::vec3 a = glm::abs(scale);
  out.radius = std::abs(s.radius) * std::max({a.x, a.y, a.z});
  out.size = glm::abs(s.size * scale);
  return out;
}

// For a box this is half its thinnest edge, the largest sphere that fits inside it.
float SmallestRadiusOf(const ColliderShape& s) {
  if (s.kind == ColliderShape::Kind::Sphere) return s.radius;
  return std::min({s.size.x, s.size.y, s.size.z}) * 0.5f;
}
}  // namespace

btTransform PhysicsBody::PoseFromTransform() const {
  const Transform& t = object.transform();
  return btTransform(ToBt(glm::normalize(t.rotation())), ToBt(t.position()));
}

// A Rigidbody decides the kind whenever there is one; hasMoved matters just for objects without.
PhysicsBody::Kind PhysicsBody::WantedKind() const {
  if (rigidbody) return rigidbody->isKinematic ? Kind::Kinematic : Kind::Dynamic;
  return hasMoved ? Kind::MovedStatic : Kind::Static;
}

// Compares the colliders' unscaled shapes with those recorded by Build, so a changed scale does
// not show here; the world sets dirty for that. The count is compared before the loop, which
// indexes both lists together.
bool PhysicsBody::NeedsRebuild() const {
  if (!built || dirty || WantedKind() != kind) return true;
  if (kind == Kind::Dynamic && rigidbody->mass != mass) return true;
  if (builtShapes.size() != colliders.size()) return true;
  for (std::size_t i = 0; i < colliders.size(); ++i)
    if (!(colliders[i]->Shape() == builtShapes[i])) return true;
  return false;
}

std::unique_ptr<btCollisionShape> PhysicsBody::MakeShape(const ColliderShape& s, ColliderSlot& slot) {
  std::unique_ptr<btCollisionShape> shape;
  if (s.kind == ColliderShape::Kind::Sphere) {
    shape = std::make_unique<btSphereShape>(std::max(s.radius, MinExtent));
  } else {
    const glm::vec3 half = glm::max(s.size * 0.5f, glm::vec3(MinExtent));
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // The margin is a quarter of the thinnest half extent, at most 0.04: a board 0.02 thick has
    // half extent 0.01 and gets 0.0025, a unit cube gets 0.04.
    box->setMargin(std::min(BoxMargin, std::min({half.x, half.y, half.z}) * 0.25f));
    shape = std::move(box);
  }
  shape->setUserPointer(&slot);
  return shape;
}

// A single centred part is used directly. Otherwise the parts become children of a compound in
// slot order, so the child index Bullet reports is also the slot index that SolidSlot and
// TriggerSlot expect.
btCollisionShape* PhysicsBody::Combine(std::vector<std::unique_ptr<ColliderSlot>>& slots,
                                       std::vector<ColliderShape>& parts) {
  if (parts.size() == 1 && parts[0].center == glm::vec3(0.0f)) {
    shapes_.push_back(MakeShape(parts[0], *slots[0]));
    return shapes_.back().get();
  }
  auto compound = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/parts.size() > 4);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    shapes_.push_back(MakeShape(parts[i], *slots[i]));
    btTransform local;
    local.setIdentity();
    local.setOrigin(ToBt(parts[i].center));
    compound->addChildShape(local, shapes_.back().get());
  }
  // A Bullet compound does not own its children, so shapes_ keeps both them and the compound
  // alive.
  shapes_.push_back(std::move(compound));
  return shapes_.back().get();
}

// Call this on a body that has no Bullet side, either new or after Teardown: slots and shapes are
// appended here, never cleared.
void PhysicsBody::Build(btDiscreteDynamicsWorld& world, int group, int mask, const btVector3& gravity) {
  built = true;
  dirty = false;
  kind = WantedKind();
  layer = object.layer();
  group_ = group;
  mask_ = mask;
  scale = object.transform().lossyScale();
  version = object.transform().version();
  mass = rigidbody ? rigidbody->mass : 0.0f;
  builtShapes.clear();
  smallestRadius = std::numeric_limits<float>::max();

  std::vector<ColliderShape> solidParts, triggerParts;
  for (Collider* c : colliders) {
    const ColliderShape shape = c->Shape();
    // The unscaled shape is recorded for NeedsRebuild; the scaled one goes to Bullet.
    builtShapes.push_back(shape);
    const ColliderShape scaled = Scaled(shape, scale);
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = c;
    slot->id = c->id_;
    slot->material = shape.material;
    slot->body = this;
    if (shape.isTrigger) {
      triggerSlots_.push_back(std::move(slot));
      triggerParts.push_back(scaled);
    } else {
      solidSlots_.push_back(std::move(slot));
      solidParts.push_back(scaled);
      smallestRadius = std::min(smallestRadius, SmallestRadiusOf(scaled));
    }
  }
  const btTransform pose = PoseFromTransform();

  if (!solidSlots_.empty()) {
    btCollisionShape* shape = Combine(solidSlots_, solidParts);
    const bool dynamic = kind == Kind::Dynamic;
    // Bullet takes mass 0 as immovable, so a dynamic body's mass is kept above it.
    const btScalar m = dynamic ? std::max(mass, MinMass) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(m, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    // Object-wide values for the few places Bullet does not ask the material callback
    // (predictive contacts of continuous collision).
    info.m_friction = solidSlots_.front()->material.dynamicFriction;
    info.m_restitution = solidSlots_.front()->material.bounciness;
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    body_ = std::make_unique<btRigidBody>(info);
    int flags = body_->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kind == Kind::Static) {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    } else if (!dynamic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    body_->setCollisionFlags(flags);
    // Set before the body is added, as adding would otherwise give it the world's gravity;
    // ApplyRigidbodySettings chooses gravity per body, depending on useGravity.
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setUserPointer(this);
    world.addRigidBody(body_.get(), group, mask);
    // A sleeping kinematic body would be passed over when Bullet works out velocities from its
    // moves.
    if (kind == Kind::Kinematic || kind == Kind::MovedStatic) body_->setActivationState(DISABLE_DEACTIVATION);
    if (dynamic) {
      ApplyRigidbodySettings(gravity);
      Rigidbody& rb = *rigidbody;
      body_->setLinearVelocity(ToBt(rb.velocity_));
      body_->setAngularVelocity(ToBt(rb.angularVelocity_));
      // Stored forces move over to Bullet and are zeroed here, or the += in Teardown would count
      // them twice.
      body_->applyCentralForce(ToBt(rb.force_));
      body_->applyTorque(ToBt(rb.torque_));
      rb.force_ = glm::vec3(0.0f);
      rb.torque_ = glm::vec3(0.0f);
      if (rb.sleeping_) body_->setActivationState(ISLAND_SLEEPING);
    }
  }

  if (!triggerSlots_.empty()) {
    trigger_ = std::make_unique<btCollisionObject>();
    trigger_->setCollisionShape(Combine(triggerSlots_, triggerParts));
    trigger_->setWorldTransform(pose);
    trigger_->setInterpolationWorldTransform(pose);
    trigger_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                btCollisionObject::CF_STATIC_OBJECT);
    trigger_->setUserPointer(this);
    world.addCollisionObject(trigger_.get(), group, mask);
    trigger_->setActivationState(ISLAND_SLEEPING);
  }
}

// The order matters: motion is read while the body exists, objects leave the world before they are
// freed, and shapes go after the objects using them but before the slots they point to. Calling it
// on a body that is not built is harmless.
void PhysicsBody::Teardown(btDiscreteDynamicsWorld& world) {
  if (body_) {
    if (kind == Kind::Dynamic && rigidbody) {
      Rigidbody& rb = *rigidbody;
      rb.velocity_ = ToGlm(body_->getLinearVelocity());
      rb.angularVelocity_ = ToGlm(body_->getAngularVelocity());
      rb.force_ += ToGlm(body_->getTotalForce());
      rb.torque_ += ToGlm(body_->getTotalTorque());
      rb.sleeping_ = !body_->isActive();
    }
    world.removeRigidBody(body_.get());
    body_.reset();
  }
  if (trigger_) {
    world.removeCollisionObject(trigger_.get());
    trigger_.reset();
  }
  shapes_.clear();
  solidSlots_.clear();
  triggerSlots_.clear();
  built = false;
}

void PhysicsBody::Refilter(btDiscreteDynamicsWorld& world, int group, int mask) {
  layer = object.layer();
  group_ = group;
  mask_ = mask;
  // Bullet keeps pairs it already made; leaving and re-entering the broadphase is the reliable
  // way to apply a new filter.
  if (body_) {
    world.removeRigidBody(body_.get());
    world.addRigidBody(body_.get(), group, mask);
    // A sleeping body would not notice that the new filter took away what it rested on.
    if (kind == Kind::Dynamic) body_->activate(true);
  }
  if (trigger_) {
    world.removeCollisionObject(trigger_.get());
    world.addCollisionObject(trigger_.get(), group, mask);
  }
}

void PhysicsBody::FollowTransform(btDiscreteDynamicsWorld& world) {
  const btTransform pose = PoseFromTransform();
  version = object.transform().version();
  if (body_) {
    switch (kind) {
      case Kind::Dynamic:
        body_->setWorldTransform(pose);
        body_->setInterpolationWorldTransform(pose);
        // A body moved from outside may now hang in the air or overlap something, so it must wake.
        body_->activate(true);
        break;
      case Kind::Static:
        // From now on it moves: as a kinematic body, Bullet derives the velocity of each move
        // from the pose it had at the last step, so what it moves into gets pushed.
        hasMoved = true;
        // kind changes along with hasMoved; if it did not, WantedKind would disagree and force a
        // rebuild at the next sync.
        kind = Kind::MovedStatic;
        // Bullet sorts static and non-static bodies apart when they are added, so the flags change
        // between removal and re-adding.
        world.removeRigidBody(body_.get());
        body_->setCollisionFlags((body_->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(body_.get(), group_, mask_);
        body_->forceActivationState(DISABLE_DEACTIVATION);
        body_->setWorldTransform(pose);
        break;
      case Kind::MovedStatic:
      case Kind::Kinematic:
        // The interpolation pose is left at the old place on purpose: Bullet compares the two to
        // find the velocity of a kinematic move.
        body_->setWorldTransform(pose);
        break;
    }
    world.updateSingleAabb(body_.get());
  } else if (kind == Kind::Static) {
    // An object with triggers alone has no rigid body to convert, but its kind must still keep up
    // with hasMoved.
    hasMoved = true;
    kind = Kind::MovedStatic;
  }
  if (trigger_) {
    trigger_->setWorldTransform(pose);
    trigger_->setInterpolationWorldTransform(pose);
    world.updateSingleAabb(trigger_.get());
  }
}

// Needs a rigid body to exist; it is not checked here.
void PhysicsBody::WritePoseToTransform(btDiscreteDynamicsWorld& world) {
  const btTransform& pose = body_->getWorldTransform();
  Transform& t = object.transform();
  t.SetPosition(ToGlm(pose.getOrigin()));
  t.SetRotation(ToGlm(pose.getRotation()));
  // Read after both writes, so the next sync does not take the simulation's own move for an
  // outside one and call FollowTransform.
  version = t.version();
  if (trigger_) {
    trigger_->setWorldTransform(pose);
    world.updateSingleAabb(trigger_.get());
  }
}

void PhysicsBody::ApplyRigidbodySettings(const btVector3& gravity) {
  if (!isDynamic()) return;
  const Rigidbody& rb = *rigidbody;
  body_->setGravity(rb.useGravity ? gravity : btVector3(0, 0, 0));
  if (rb.collisionDetectionMode == CollisionDetectionMode::Continuous) {
    // The sweep starts once a step moves the body more than 0.05 units: at 0.02 s a step, 10
    // units/s moves 0.2 and is swept, 1 unit/s moves 0.02 and is not.
    body_->setCcdMotionThreshold(0.05f);
    body_->setCcdSweptSphereRadius(smallestRadius);
  } else {
    // A threshold of zero turns Bullet's sweep off.
    body_->setCcdMotionThreshold(0.0f);
  }
  body_->setSleepingThresholds(rb.sleepLinearVelocity, rb.sleepAngularVelocity);
}

// A negative index, as reported for a shape that is no compound, means the first slot; an index
// past the end gives null.
const ColliderSlot* PhysicsBody::SolidSlot(int childIndex) const {
  const std::size_t i = childIndex < 0 ? 0 : static_cast<std::size_t>(childIndex);
  return i < solidSlots_.size() ? solidSlots_[i].get() : nullptr;
}

const ColliderSlot* PhysicsBody::TriggerSlot(int childIndex) const {
  const std::size_t i = childIndex < 0 ? 0 : static_cast<std::size_t>(childIndex);
  return i < triggerSlots_.size() ? triggerSlots_[i].get() : nullptr;
}

}  // namespace engine
