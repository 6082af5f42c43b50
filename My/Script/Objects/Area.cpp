#include "My/Script/Objects/Area.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"

void Area::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& object = other.gameObject();
  if (object.layer() != engine::LayerOf("Ball") || object.IsDestroyQueued()) return;
  // The frame's remaining events must not see the ball any more.
  object.SetActive(false);
  engine::Destroy(object);
}
