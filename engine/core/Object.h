#pragma once

#include <memory>

namespace engine {

// Shared by an object and every Ref to it; flips to dead when the object is destroyed, so a late
// callback holding a Ref sees null instead of freed memory.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at: game objects and components.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }

  const std::shared_ptr<LifeToken>& Life() const { return life_; }
  bool IsAlive() const { return life_->alive; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
