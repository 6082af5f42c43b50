/*
 * Keeps a Bullet world in line with the game objects' colliders and rigidbodies, steps it, and
 * tells components what they began to touch. Adding a component only updates a body record and
 * marks it dirty, while removing one also tears down the Bullet side at once. Sync brings the
 * Bullet objects up to date before each step and each raycast. After simulating, FixedStep writes
 * poses back, compares overlaps and contacts with the previous step's pairs, and runs the
 * callbacks last. Pairs are keyed by collider ids, which are handed out anew at each registration.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContinuousBounceWorld.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {
PhysicsWorld* currentWorld = nullptr;

// Longest ray we cast: Bullet's single precision gets coarse far beyond the court.
constexpr float LongestRay = 100000.0f;
// A pair that already touches keeps touching while its contact stays this close, so a resting
// ball whose depth hovers around zero does not begin again every step.
constexpr btScalar TriggerStayDistance = 0.01f;

// Triggers get no narrow phase inside the step (they are checked against the final poses after
// it), and two bodies that cannot move never need contacts between them.
class StepDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (IsTriggerObject(a) || IsTriggerObject(b)) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// A shape that carries its own slot settles it; otherwise the index picks one from the body's
// trigger or solid slots, depending on which object was met.
const ColliderSlot* SlotFor(const btCollisionObjectWrapper* w, int index) {
  if (const ColliderSlot* s = SlotOf(w->getCollisionShape())) return s;
  const btCollisionObject* object = w->getCollisionObject();
  const PhysicsBody* body = BodyOf(object);
  if (!body) return nullptr;
  return IsTriggerObject(object) ? body->TriggerSlot(index) : body->SolidSlot(index);
}

// Bullet asks this for every contact point of bodies flagged with a custom material.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/, int index0,
                      const btCollisionObjectWrapper* w1, int /*part1*/, int index1) {
  const ColliderSlot* a = SlotFor(w0, index0);
  const ColliderSlot* b = SlotFor(w1, index1);
  // The point keeps the friction and restitution it already had.
  if (!a || !b) return false;
  const PhysicMaterial& ma = a->material;
  const PhysicMaterial& mb = b->material;
  cp.m_combinedFriction =
      PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
  cp.m_combinedRestitution =
      PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  return true;
}

// Looks at the parents too, because a queued parent takes its children with it.
bool DestroyQueued(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parentObject())
    if (o->IsDestroyQueued()) return true;
  return false;
}

// An object's own layer falls back to 0 when out of range, which keeps the bit shifts defined;
// layers passed to the public matrix calls go through CheckLayer and throw instead.
int LayerIndex(int layer) {
  return layer >= 0 && layer < Layers::Count ? layer : 0;
}

void CheckLayer(int layer) {
  if (layer < 0 || layer >= Layers::Count)
    throw std::out_of_range("physics layer " + std::to_string(layer) + " is outside 0..31");
}

// Calls `step` on every enabled component of the object; a component that throws is logged and
// the others still hear about it.
template <class F>
void Deliver(GameObject& object, const char* what, F&& step) {
  // A copy of weak references, because a callback may add or remove components and so upset a loop
  // over the live list. Each one is looked up again right before its call.
  std::vector<Ref<Component>> targets;
  targets.reserve(object.components().size());
  for (const auto& c : object.components()) targets.emplace_back(c.get());
  for (const auto& ref : targets) {
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    try {
      step(*c);
    } catch (const std::exception& e) {
      Log::Error(std::string(what) + " of a component on '" + object.name() + "' failed: " + e.what());
    }
  }
}

// A dynamic body reports the velocity saved before the solver ran: a ball that hit at -5 and
// already rebounds at 3 still counts as -5. Other moving bodies use Bullet's current velocity.
glm::vec3 VelocityForContact(const PhysicsBody& body) {
  if (body.isDynamic()) return body.preStepVelocity;
  if (body.rigid() && body.kind != PhysicsBody::Kind::Static) return ToGlm(body.rigid()->getLinearVelocity());
  return glm::vec3(0.0f);
}
}  // namespace

struct PhysicsWorld::TriggerEvent {
  std::uint64_t triggerId;
  std::uint64_t otherId;
  Ref<Collider> trigger;
  Ref<Collider> other;
};

// Point, normal and velocities are copied while collecting, so what one callback does to a body
// does not alter what later ones are told.
struct PhysicsWorld::ContactEvent {
  PairKey key;
  Ref<Collider> a;  // the collider with the lower id
  Ref<Collider> b;
  glm::vec3 point;
  glm::vec3 normalOnB;  // from b towards a
  glm::vec3 velocityA;
  glm::vec3 velocityB;
};

// Asks Bullet which rigid-body colliders overlap one trigger object at the poses after the step.
class PhysicsWorld::TriggerQuery final : public btCollisionWorld::ContactResultCallback {
 public:
  TriggerQuery(PhysicsBody& trigger, const PairSet& before, PairSet& now, std::vector<TriggerEvent>& out)
      : trigger_(trigger), before_(before), now_(now), out_(out) {
    // The trigger object must already be in the world, since its group and mask come from its
    // broadphase proxy. With the callback's default filter the query would not follow the layer
    // matrix.
    const btBroadphaseProxy* proxy = trigger.triggerObject()->getBroadphaseHandle();
    m_collisionFilterGroup = proxy->m_collisionFilterGroup;
    m_collisionFilterMask = proxy->m_collisionFilterMask;
    // Makes Bullet report points that are slightly apart as well; addSingleResult needs them to
    // keep a known pair inside.
    m_closestDistanceThreshold = TriggerStayDistance;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (IsTriggerObject(object)) return false;
    const PhysicsBody* other = BodyOf(object);
    // At least one of the two objects needs a Rigidbody, so a plain trigger does not report plain
    // scenery.
    if (!other || (!other->rigidbody && !trigger_.rigidbody)) return false;
    return (proxy->m_collisionFilterGroup & m_collisionFilterMask) &&
           (m_collisionFilterGroup & proxy->m_collisionFilterMask);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet may hand over the pair in either order.
    const bool firstIsTrigger = w0->getCollisionObject() == trigger_.triggerObject();
    const ColliderSlot* t = SlotFor(firstIsTrigger ? w0 : w1, firstIsTrigger ? index0 : index1);
    const ColliderSlot* o = SlotFor(firstIsTrigger ? w1 : w0, firstIsTrigger ? index1 : index0);
    if (!t || !o) return 0;
    const PairKey key{t->id, o->id};
    const bool wasInside = before_.contains(key);
    const btScalar distance = cp.getDistance();
    // A new pair must really overlap, while a known one may drift up to 0.01 apart. At distance
    // 0.005 a ball that was inside stays inside, but one arriving does not enter yet.
    if (distance >= 0 && !(wasInside && distance < TriggerStayDistance)) return 0;
    // Further points of the same pair fail the insert, so a pair yields at most one event.
    if (now_.insert(key).second && !wasInside) out_.push_back({t->id, o->id, t->collider, o->collider});
    return 0;
  }

 private:
  PhysicsBody& trigger_;
  const PairSet& before_;
  PairSet& now_;
  std::vector<TriggerEvent>& out_;
};

namespace {
// Bullet's default pools hold 4096 contact manifolds and as many pair algorithms, 4 MB from the
// start; a court has a few dozen bodies. Past the pool Bullet allocates from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}
}  // namespace

PhysicsWorld::PhysicsWorld() {
  // All bits set: every layer collides with every other until told otherwise.
  masks_.fill(0xFFFFFFFFu);
  MakeBulletWorld();
  // This is one global hook in Bullet, shared by all worlds, so the callback finds everything it
  // needs through the contact's own objects.
  gContactAddedCallback = &CombineMaterials;
  currentWorld = this;
}

void PhysicsWorld::MakeBulletWorld() {
  // Torn down in reverse order of building: the world uses the solver, broadphase and dispatcher,
  // and the dispatcher uses the configuration, which may be replaced only once the dispatcher is
  // gone.
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>(PoolSizes());
  dispatcher_ = std::make_unique<StepDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<ContinuousBounceWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                   configuration_.get());
  world_->setGravity(ToBt(gravity_));
  // Bodies that sit still keep their bounds; we refresh the bounds of whatever we move.
  world_->setForceUpdateAllAabbs(false);
}

// Bodies leave the old Bullet world while it still exists and are built into the new one at the
// next Sync. With the pair sets emptied, whatever still overlaps or touches then is reported again
// as new.
void PhysicsWorld::Restart() {
  for (auto& body : bodies_) {
    if (body->built) body->Teardown(*world_);
    body->dirty = true;
  }
  MakeBulletWorld();
  inTrigger_.clear();
  touching_.clear();
}

PhysicsWorld::~PhysicsWorld() {
  if (auto* engine = Engine::TryCurrent()) engine->RemoveSystem(*this);
  for (auto& body : bodies_) {
    if (body->built) body->Teardown(*world_);
    // Colliders and rigidbodies can outlive the world, so their links back into it are cleared.
    for (Collider* c : body->colliders) c->id_ = 0;
    if (body->rigidbody) body->rigidbody->body_ = nullptr;
  }
  bodies_.clear();
  // A world created later may have taken over as the current one; it must keep that place.
  if (currentWorld == this) currentWorld = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
  return currentWorld;
}

int PhysicsWorld::bulletObjectCount() const {
  return world_->getNumCollisionObjects();
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  CheckLayer(layerA);
  CheckLayer(layerB);
  // Both rows change together so the matrix stays symmetric: for layers 3 and 5, bit 5 changes in
  // row 3 and bit 3 in row 5.
  const std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  if (ignore) {
    masks_[layerA] &= ~bitB;
    masks_[layerB] &= ~bitA;
  } else {
    masks_[layerA] |= bitB;
    masks_[layerB] |= bitA;
  }
  // Bodies already built still carry the old mask; the new version number makes SyncBody refilter
  // them.
  ++filterVersion_;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  CheckLayer(layerA);
  CheckLayer(layerB);
  // One row is enough because the matrix is symmetric.
  return !(masks_[layerA] & (1u << layerB));
}

std::uint32_t PhysicsWorld::CollisionMask(int layer) const {
  CheckLayer(layer);
  return masks_[layer];
}

int PhysicsWorld::GroupOf(int layer) const {
  // Layer 3 gives group 8. The shift is unsigned so that layer 31 can use the top bit.
  return static_cast<int>(1u << LayerIndex(layer));
}
int PhysicsWorld::MaskOf(int layer) const {
  return static_cast<int>(masks_[LayerIndex(layer)]);
}

PhysicsBody& PhysicsWorld::BodyFor(GameObject& object) {
  if (auto it = byObject_.find(&object); it != byObject_.end()) return *it->second;
  // Held by pointer so the body's address survives growth of the vector; the lookup map and the
  // Rigidbody both keep that address.
  bodies_.push_back(std::make_unique<PhysicsBody>(object));
  byObject_[&object] = bodies_.back().get();
  return *bodies_.back();
}

void PhysicsWorld::EraseIfEmpty(PhysicsBody& body) {
  if (!body.colliders.empty() || body.rigidbody) return;
  if (body.built) body.Teardown(*world_);
  // The map entry goes first, as its key is read from the body. The next line destroys the body,
  // so callers must not touch their reference after this method.
  byObject_.erase(&body.object);
  std::erase_if(bodies_, [&](const auto& p) { return p.get() == &body; });
}

void PhysicsWorld::AddCollider(Collider& collider) {
  PhysicsBody& body = BodyFor(collider.gameObject());
  // A collider that is registered again gets a new id, so pairs remembered from its earlier time
  // do not match and it can enter afresh.
  collider.id_ = nextColliderId_++;
  body.colliders.push_back(&collider);
  body.dirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  auto it = byObject_.find(&collider.gameObject());
  if (it == byObject_.end()) return;
  PhysicsBody& body = *it->second;
  // At once: Bullet's shapes point at this collider.
  if (body.built) body.Teardown(*world_);
  // The remaining colliders, if there are any, are rebuilt into a smaller body at the next Sync.
  std::erase(body.colliders, &collider);
  collider.id_ = 0;
  body.dirty = true;
  EraseIfEmpty(body);
}

void PhysicsWorld::AddRigidbody(Rigidbody& rigidbody) {
  PhysicsBody& body = BodyFor(rigidbody.gameObject());
  if (body.rigidbody && body.rigidbody != &rigidbody) {
    Log::Warning("'" + rigidbody.gameObject().name() + "' has a second Rigidbody; it is ignored");
    return;
  }
  body.rigidbody = &rigidbody;
  rigidbody.body_ = &body;
  body.dirty = true;
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rigidbody) {
  auto it = byObject_.find(&rigidbody.gameObject());
  // Also covers a second Rigidbody that AddRigidbody turned away: it must not detach the one in
  // use.
  if (it == byObject_.end() || it->second->rigidbody != &rigidbody) return;
  PhysicsBody& body = *it->second;
  if (body.built) body.Teardown(*world_);
  body.rigidbody = nullptr;
  rigidbody.body_ = nullptr;
  body.dirty = true;
  EraseIfEmpty(body);
}

void PhysicsWorld::Sync() {
  for (auto& body : bodies_) SyncBody(*body);
}

void PhysicsWorld::SyncBody(PhysicsBody& body) {
  // An object waiting for its end-of-frame destruction is already gone as far as physics goes.
  if (DestroyQueued(body.object)) {
    if (body.built) body.Teardown(*world_);
    body.dirty = true;
    return;
  }
  const Transform& transform = body.object.transform();
  const unsigned long long version = transform.version();
  // The version is compared first so that an unmoved object skips working out its scale. Scale is
  // part of the built shapes and forces a rebuild, whereas a mere move or turn is handled by
  // FollowTransform.
  if (body.built && version != body.version && transform.lossyScale() != body.scale) body.dirty = true;
  const int layer = body.object.layer();
  // A rebuild takes in the current layer, mask and gravity, so the smaller updates below are
  // skipped.
  if (body.NeedsRebuild()) {
    if (body.built) body.Teardown(*world_);
    body.Build(*world_, GroupOf(layer), MaskOf(layer), ToBt(gravity_));
    body.filterVersion = filterVersion_;
    return;
  }
  if (body.layer != layer || body.filterVersion != filterVersion_) {
    body.Refilter(*world_, GroupOf(layer), MaskOf(layer));
    body.filterVersion = filterVersion_;
  }
  if (version != body.version) body.FollowTransform(*world_);
  body.ApplyRigidbodySettings(ToBt(gravity_));
}

void PhysicsWorld::BeforeStep(float dt) {
  for (auto& body : bodies_) {
    if (!body->isDynamic()) continue;
    btRigidBody& rigid = *body->rigid();
    // Remembered for AfterStep, which must still handle a body that falls asleep during this step.
    body->wasActive = rigid.isActive();
    if (!body->wasActive) continue;
    const Rigidbody& rb = *body->rigidbody;
    // Dividing slows the body without ever turning it round, however strong the drag: speed 10
    // with drag 0.5 and a 0.02 s step becomes 10 / 1.01, about 9.9. Negative drag counts as zero.
    rigid.setLinearVelocity(rigid.getLinearVelocity() / (1.0f + std::max(rb.drag, 0.0f) * dt));
    rigid.setAngularVelocity(rigid.getAngularVelocity() / (1.0f + std::max(rb.angularDrag, 0.0f) * dt));
    // Taken after drag and before the solver, so contact events can report the speed of arrival.
    body->preStepVelocity = ToGlm(rigid.getLinearVelocity());
  }
}

void PhysicsWorld::AfterStep() {
  bool anyTrigger = false;
  for (auto& body : bodies_) anyTrigger = anyTrigger || body->triggerObject();
  for (auto& body : bodies_) {
    if (!body->isDynamic()) continue;
    btRigidBody& rigid = *body->rigid();
    // Skipped only when asleep both before and after the step; a body that dozed off or woke up in
    // between may have moved.
    if (!body->wasActive && !rigid.isActive()) continue;
    const btScalar maxSpin = std::max(body->rigidbody->maxAngularVelocity, 0.0f);
    const btScalar spin = rigid.getAngularVelocity().length();
    // Scaling the whole vector keeps the spin axis: a limit of 7 and a spin of 14 halve it. A spin
    // of zero cannot exceed the limit, so there is no division by zero.
    if (spin > maxSpin) rigid.setAngularVelocity(rigid.getAngularVelocity() * (maxSpin / spin));
    body->WritePoseToTransform(*world_);
    // Trigger queries look bodies up by their bounds, which Bullet last set before integrating.
    if (anyTrigger) world_->updateSingleAabb(&rigid);
  }
}

void PhysicsWorld::FixedStep(double seconds) {
  const float dt = static_cast<float>(seconds);
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0f)) return;
  Sync();
  BeforeStep(dt);
  // Zero substeps makes Bullet advance by exactly dt in one go, without saving up time or
  // interpolating poses.
  world_->stepSimulation(dt, 0, dt);
  // Has to come before AfterStep, which copies the poses to the Transforms and refreshes the
  // bounds for the trigger queries.
  world_->CorrectEarlyBounces();
  AfterStep();
  std::vector<TriggerEvent> triggers;
  std::vector<ContactEvent> contacts;
  // Both lists are complete before any callback runs, because a callback may remove bodies and
  // with them the manifolds being read here.
  CollectTriggers(triggers);
  CollectContacts(contacts);
  Dispatch(triggers, contacts);
}

void PhysicsWorld::CollectTriggers(std::vector<TriggerEvent>& out) {
  PairSet now;
  for (auto& body : bodies_) {
    if (!body->triggerObject()) continue;
    TriggerQuery query(*body, inTrigger_, now, out);
    world_->contactTest(body->triggerObject(), query);
  }
  // A pair missing this time is forgotten, so its next overlap counts as a new entry.
  inTrigger_ = std::move(now);
}

void PhysicsWorld::CollectContacts(std::vector<ContactEvent>& out) {
  PairSet now;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const PhysicsBody* b0 = BodyOf(m->getBody0());
    const PhysicsBody* b1 = BodyOf(m->getBody1());
    if (!b0 || !b1) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      const ColliderSlot* s0 = b0->SolidSlot(p.m_index0);
      const ColliderSlot* s1 = b1->SolidSlot(p.m_index1);
      if (!s0 || !s1) continue;
      // The lower id comes first, so a pair has the same key whichever way Bullet orders it: ids 7
      // and 4 give {4, 7}, with normal and velocities swapped to match.
      const bool swap = s1->id < s0->id;
      const PairKey key = swap ? PairKey{s1->id, s0->id} : PairKey{s0->id, s1->id};
      const bool wasTouching = touching_.contains(key);
      // Pressing counts as touching too: a fast ball's continuous contact never overlaps.
      if (p.getDistance() >= 0 && !(p.m_appliedImpulse > 0) && !wasTouching) continue;
      // The insert must run before the wasTouching test. A continuing pair sends no event but has
      // to be carried into the new set, or it would begin again on the next step.
      if (!now.insert(key).second || wasTouching) continue;
      const glm::vec3 point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      // Bullet's normal points from body1 towards body0.
      const glm::vec3 normalOn1 = ToGlm(p.m_normalWorldOnB);
      ContactEvent e{key,
                     swap ? s1->collider : s0->collider,
                     swap ? s0->collider : s1->collider,
                     point,
                     swap ? -normalOn1 : normalOn1,
                     VelocityForContact(swap ? *b1 : *b0),
                     VelocityForContact(swap ? *b0 : *b1)};
      out.push_back(std::move(e));
    }
  }
  touching_ = std::move(now);
}

void PhysicsWorld::Dispatch(std::vector<TriggerEvent>& triggers, std::vector<ContactEvent>& contacts) {
  // Sorting by id makes the order of callbacks independent of the order in which Bullet lists its
  // objects and manifolds.
  std::sort(triggers.begin(), triggers.end(), [](const TriggerEvent& x, const TriggerEvent& y) {
    return x.triggerId != y.triggerId ? x.triggerId < y.triggerId : x.otherId < y.otherId;
  });
  std::sort(contacts.begin(), contacts.end(), [](const ContactEvent& x, const ContactEvent& y) {
    return x.key.a != y.key.a ? x.key.a < y.key.a : x.key.b < y.key.b;
  });
  // A collider switched off or destroyed by an earlier callback hears nothing more.
  auto live = [](const Ref<Collider>& c) { return c && c->IsActiveAndEnabled(); };
  for (const TriggerEvent& e : triggers) {
    if (!live(e.trigger) || !live(e.other)) continue;
    Deliver(e.trigger->gameObject(), "OnTriggerEnter", [&](Component& c) {
      // Checked again for each component, since one called just before may have switched off or
      // destroyed the other collider.
      if (live(e.other)) c.OnTriggerEnter(*e.other);
    });
    // The first side's callbacks may have ended either collider, so both are tested before the
    // second side is told.
    if (!live(e.trigger) || !live(e.other)) continue;
    Deliver(e.other->gameObject(), "OnTriggerEnter", [&](Component& c) {
      if (live(e.trigger)) c.OnTriggerEnter(*e.trigger);
    });
  }
  for (const ContactEvent& e : contacts) {
    if (!live(e.a) || !live(e.b)) continue;
    // If A falls at -5 onto a still B, A is told a relative velocity of 5 and B, further down, -5;
    // the normal is flipped in the same way.
    const Collision forA{e.b.Get(), &e.b->gameObject(), e.point, e.normalOnB, e.velocityB - e.velocityA};
    Deliver(e.a->gameObject(), "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(forA); });
    if (!live(e.a) || !live(e.b)) continue;
    const Collision forB{e.a.Get(), &e.a->gameObject(), e.point, -e.normalOnB, e.velocityA - e.velocityB};
    Deliver(e.b->gameObject(), "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(forB); });
  }
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit, bool includeTriggers) {
  const float length = glm::length(direction);
  // The negated comparisons also reject NaN. An infinite maxDistance passes and is cut to
  // LongestRay below.
  if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0.0f)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  const float reach = std::min(maxDistance, LongestRay);
  // Lets the ray see Transforms and colliders changed since the last step.
  Sync();

  struct Nearest final : btCollisionWorld::RayResultCallback {
    std::uint32_t layers = 0;
    bool triggers = true;
    int child = -1;
    btVector3 normal{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const PhysicsBody* body = BodyOf(object);
      if (!body || (!triggers && IsTriggerObject(object))) return false;
      // Tests the object's layer against the caller's mask and leaves the collision matrix out of
      // it: layer 3 passes when bit 3 is set.
      return (layers >> LayerIndex(body->object.layer())) & 1u;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // Shortening the closest fraction makes Bullet discard anything farther, so the last hit
      // accepted is the nearest.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      // For a compound, Bullet passes the child's index in this field; a lone shape comes without
      // shape info.
      child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } nearest;
  nearest.layers = layerMask;
  nearest.triggers = includeTriggers;

  // The direction need not have unit length; dividing by its length keeps distances in world
  // units.
  const glm::vec3 dir = direction / length;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  world_->rayTest(from, to, nearest);
  if (!nearest.hasHit()) return false;
  const PhysicsBody* body = BodyOf(nearest.m_collisionObject);
  const ColliderSlot* slot = IsTriggerObject(nearest.m_collisionObject) ? body->TriggerSlot(nearest.child)
                                                                        : body->SolidSlot(nearest.child);
  // The caller's hit is written only from here on, so a miss leaves it as it was.
  if (!slot) return false;
  hit.collider = slot->collider;
  hit.gameObject = &body->object;
  // The fraction is relative to the ray as cast: 0.25 of a reach of 40 is a distance of 10.
  hit.distance = nearest.m_closestHitFraction * reach;
  hit.point = origin + dir * hit.distance;
  // Normalizing a zero vector would give NaN, so a hit without a usable normal reports zero.
  hit.normal = nearest.normal.fuzzyZero() ? glm::vec3(0.0f) : glm::normalize(ToGlm(nearest.normal));
  return true;
}

}  // namespace engine
