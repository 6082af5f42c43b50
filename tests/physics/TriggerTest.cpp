#include <glm/glm.hpp>

#include "tests/physics/PhysicsFixture.h"

namespace {

using engine::GameObject;

// Notes where the ball was when it entered a zone, to catch events that fire before it gets there.
class EntryHeights : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override {
    entries.push_back({other.gameObject().name(), transform().position().y});
  }
  struct Entry {
    std::string zone;
    float y;
  };
  std::vector<Entry> entries;
};

std::vector<std::string> TriggerEntries(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.find('<') != std::string::npos) out.push_back(e);
  return out;
}

class GoalZoneTest : public PhysicsTest {
 protected:
  static constexpr float RingY = 3.0f;
  static constexpr float ZoneHalfHeight = 0.1f;

  GoalZoneTest() {
    Ring({0, RingY, 0});
    Box("Upper", {0, RingY + 0.2f, 0}, {0.7f, 2 * ZoneHalfHeight, 0.7f}, true);
    Box("Lower", {0, RingY - 0.3f, 0}, {0.7f, 2 * ZoneHalfHeight, 0.7f}, true);
  }
};

struct PassCase {
  const char* name;
  float startY;
  float upSpeed;
  std::vector<std::string> expected;
};

TEST_F(GoalZoneTest, BallThroughTheRingEntersEachZoneOncePerPassInTheOrderItMeetsThem) {
  const PassCase cases[] = {
      {"dropped from above", 5.0f, 0.0f, {"Upper<Ball", "Ball<Upper", "Lower<Ball", "Ball<Lower"}},
      // Rises through both, then falls back out through the lower one.
      {"thrown up from below",
       1.5f,
       6.0f,
       {"Lower<Ball", "Ball<Lower", "Upper<Ball", "Ball<Upper", "Lower<Ball", "Ball<Lower"}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    GameObject& ball = Ball("Ball", {0, c.startY, 0});
    auto& heights = ball.AddComponent<EntryHeights>();
    Body(ball).SetVelocity({0, c.upSpeed, 0});
    Steps(75);
    EXPECT_EQ(TriggerEntries(log), c.expected);
    // At the moment of the event the ball really overlaps the zone.
    for (const auto& e : heights.entries) {
      const float zoneY = e.zone == "Upper" ? RingY + 0.2f : RingY - 0.3f;
      EXPECT_LT(std::abs(e.y - zoneY), ZoneHalfHeight + 0.12f) << e.zone;
    }
    EXPECT_TRUE(ProbeOf(ball).collisions.empty()) << "the ball should pass the ring cleanly";
    engine::Destroy(ball);
    Steps(1);
  }
}

TEST_F(PhysicsTest, ZonesHearOnlyRigidBodiesOnLayersAllowedToTouchThem) {
  Box("Zone", {0, 0, 0}, {2, 2, 2}, true);  // on the Default layer
  world.IgnoreLayerCollision(LauncherLayer, 0);

  // Balls float inside the zone from the first step.
  GameObject& allowed = Ball("Allowed", {-0.5f, 0, 0});
  GameObject& ignored = Ball("Ignored", {0.5f, 0, 0});
  ignored.SetLayer(LauncherLayer);
  GameObject& fixedThing = Box("Fixed", {0, 0.5f, 0}, {0.2f, 0.2f, 0.2f});  // no Rigidbody
  for (GameObject* o : {&allowed, &ignored}) Body(*o).useGravity = false;
  Steps(10);
  EXPECT_EQ(TriggerEntries(log), (std::vector<std::string>{"Zone<Allowed", "Allowed<Zone"}));

  // A ball moved to an allowed layer between steps (as a shot ball is) enters at the next step.
  log.clear();
  ignored.SetLayer(BallLayer);
  Steps(1);
  EXPECT_EQ(TriggerEntries(log), (std::vector<std::string>{"Zone<Ignored", "Ignored<Zone"}));
  Steps(10);
  EXPECT_EQ(TriggerEntries(log).size(), 2u) << "staying inside is not entering again";
  (void)fixedThing;
}

TEST_F(PhysicsTest, IgnoredLayersDoNotCollide) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject& ball = Ball("Ball", {0, 2, 0});
  world.IgnoreLayerCollision(BallLayer, 0);
  EXPECT_TRUE(world.GetIgnoreLayerCollision(0, BallLayer));
  Steps(50);
  EXPECT_LT(ball.transform().position().y, -1.0f) << "fell through the floor";
  EXPECT_TRUE(ProbeOf(ball).collisions.empty());
  EXPECT_THROW(world.IgnoreLayerCollision(32, 0), std::out_of_range);
}

}  // namespace
