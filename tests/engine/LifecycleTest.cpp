/*
 * Pins down when the engine's objects and components wake, start, update, get found and disappear.
 * The tests put components into the fixture's scene, step whole frames by hand, and then compare
 * the log that Recorder fills or query the objects directly. On an active object Awake and
 * OnEnable run while the component is being added, whereas Start, Update and LateUpdate wait for a
 * frame, so many checks sit between an action and the next step. The last test stands outside the
 * fixture and checks that changes are bound to the main thread.
 */
#include "EngineFixture.h"

#include <thread>

#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"

using engine::GameObject;
using Log = std::vector<std::string>;

TEST_F(EngineTest, StartRunsOnceBeforeTheFirstUpdate) {
  scene->CreateObject("a").AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable"}));
  Frames(2);
  EXPECT_EQ(
      log, (Log{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(EngineTest, InactiveObjectsWakeWhenFirstActivated) {
  GameObject& parent = scene->CreateObject("parent");
  // Switched off before the child exists, so the child's component is added under an inactive
  // parent and must stay silent, even through a frame.
  parent.SetActive(false);
  GameObject& child = scene->CreateObject("child", &parent.transform());
  child.AddComponent<Recorder>(&log, "child");
  Frames(1);
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  EXPECT_EQ(log, (Log{"child:Awake", "child:OnEnable"}));
  // Off and on again without a frame between: the enable callbacks run at once each time, Awake is
  // not repeated, and Start still comes just once, in the next frame.
  parent.SetActive(false);
  parent.SetActive(true);
  Frames(1);
  EXPECT_EQ(log, (Log{"child:Awake", "child:OnEnable", "child:OnDisable", "child:OnEnable", "child:Start",
                      "child:Update", "child:LateUpdate"}));
}

TEST_F(EngineTest, DisabledComponentWakesButDoesNotStartUntilEnabled) {
  GameObject& o = scene->CreateObject("o");
  // The callback runs before the new object wakes, so the component is already disabled by then
  // and OnEnable is held back. Added to a live object, it would have been enabled before
  // SetEnabled could be called.
  engine::Instantiate([&](GameObject& root) { root.AddComponent<Recorder>(&log, "r").SetEnabled(false); },
                      "r");
  (void)o;
  Frames(2);
  EXPECT_EQ(log, (Log{"r:Awake"}));
  engine::FindObjectOfType<Recorder>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(log, (Log{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

struct FieldReader : engine::Component {
  int value = 0;
  // -1 means Awake never ran and 0 that it ran before the field was set, so a failure tells the
  // two apart.
  int seenAtAwake = -1;
  void Awake() override { seenAtAwake = value; }
};

TEST_F(EngineTest, TemplateFieldsAreSetBeforeAwake) {
  GameObject& made =
      engine::Instantiate([](GameObject& root) { root.AddComponent<FieldReader>().value = 7; }, "made");
  EXPECT_EQ(made.GetComponent<FieldReader>()->seenAtAwake, 7);
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject& o = scene->CreateObject("victim");
  o.AddComponent<Recorder>(&log, "v");
  // Unlike a plain pointer, a Ref tests false once its object is gone, so it can be asked after
  // the destruction.
  engine::Ref<GameObject> ref(o);
  Frames(1);

  struct Killer : engine::Component {
    engine::Ref<GameObject> target;
    bool stillThereAfterDestroy = false;
    void Update() override {
      // Once the target is gone this returns early, so a further frame cannot overwrite the flag
      // recorded right after Destroy.
      if (!target) return;
      engine::Destroy(*target);
      stillThereAfterDestroy = static_cast<bool>(target) && GameObject::Find("victim") != nullptr;
    }
  };
  auto& killer = scene->CreateObject("killer").AddComponent<Killer>();
  killer.target = ref;
  log.clear();
  Frames(2);  // the killer starts in the first frame and destroys in the second
  EXPECT_TRUE(killer.stillThereAfterDestroy);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("victim"), nullptr);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "v:OnDisable");
  EXPECT_EQ(log.back(), "v:OnDestroy");
}

TEST_F(EngineTest, FindByNameTagAndTypeSeesOnlyActiveObjects) {
  GameObject& a = scene->CreateObject("ball_0");
  a.SetTag("readyball");
  GameObject& b = scene->CreateObject("ball_1", &a.transform());
  b.SetTag("activeball");
  b.AddComponent<FieldReader>();
  EXPECT_EQ(GameObject::Find("ball_1"), &b);
  EXPECT_EQ(GameObject::FindWithTag("readyball"), &a);
  EXPECT_EQ(engine::FindObjectOfType<FieldReader>(), b.GetComponent<FieldReader>());
  // Only the parent is switched off, yet the child vanishes from the global searches as well. It
  // can still be reached by asking for inactive objects too, or through the parent's own
  // transform, as the last two checks show.
  a.SetActive(false);
  EXPECT_EQ(GameObject::Find("ball_1"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("activeball"), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<FieldReader>(), nullptr);
  EXPECT_NE(engine::FindObjectOfType<FieldReader>(true), nullptr);
  EXPECT_EQ(a.transform().Find("ball_1"), &b.transform());
}

TEST_F(EngineTest, TransformsConvertBetweenLocalAndWorld) {
  GameObject& parent = scene->CreateObject("parent");
  parent.transform().SetPosition({1, 2, 3});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& child = scene->CreateObject("child", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 1});
  // +z of a parent turned 90° about y points along +x; the scale doubles the distance.
  const glm::vec3 world = child.transform().position();
  EXPECT_NEAR(world.x, 3.0f, 1e-5f);
  EXPECT_NEAR(world.y, 2.0f, 1e-5f);
  EXPECT_NEAR(world.z, 3.0f, 1e-5f);
  const glm::vec3 back = parent.transform().InverseTransformPoint(world);
  EXPECT_NEAR(back.z, 1.0f, 1e-5f);

  // With true the world placement is kept, so the child's own position and rotation must take over
  // what the parent contributed until now, including the 90° turn.
  child.transform().SetParent(nullptr, true);
  EXPECT_NEAR(glm::distance(child.transform().position(), world), 0.0f, 1e-5f);
  EXPECT_NEAR(child.transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(EngineTest, EulerAnglesRoundTrip) {
  const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 200}, {-20, 270, 5}, {89, 0, 0}};
  GameObject& o = scene->CreateObject("o");
  for (const glm::vec3& e : cases) {
    o.transform().SetEulerAngles(e);
    const glm::quat q = o.transform().rotation();
    o.transform().SetEulerAngles(o.transform().eulerAngles());
    // Different angle triples can describe one rotation, -20° and 340° for instance, so rotations
    // are compared and not angles. A quaternion and its negative are the same rotation too, hence
    // the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(q, o.transform().rotation())), 1.0f, 1e-4f)
        << e.x << "," << e.y << "," << e.z;
  }
}

TEST_F(EngineTest, ObjectsMarkedToSurviveOutliveTheirScene) {
  engine.scenes().Register("Level", [](engine::Scene& s) {
    s.CreateObject("keeper");
    s.CreateObject("temp");
  });
  engine.scenes().LoadScene("Level");
  // Must come before the unload, which would otherwise take this object along with the scene. The
  // frame that follows lets the unload finish.
  engine::DontDestroyOnLoad(*GameObject::Find("keeper"));
  engine.scenes().UnloadSceneAsync("Level");
  Frames(1);
  EXPECT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_EQ(GameObject::Find("temp"), nullptr);
  EXPECT_EQ(engine.scenes().GetSceneByName("Level"), nullptr);
}

TEST_F(EngineTest, AFailingComponentDoesNotStopTheFrame) {
  struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  scene->CreateObject("bad").AddComponent<Thrower>();
  scene->CreateObject("good").AddComponent<Recorder>(&log, "g");
  // Muted only around the frame that is meant to fail. The switch is shared by the whole process,
  // so it is turned back on for the tests that follow.
  engine::Log::SetMuted(true);
  Frames(1);
  engine::Log::SetMuted(false);
  EXPECT_NE(std::find(log.begin(), log.end(), "g:Update"), log.end());
}

// Objects and scenes belong to the frame loop's thread; a worker changing them would race it.
TEST(ThreadAffinityDeathTest, AChangeToTheObjectsOffTheMainThreadStopsTheProgram) {
  // This style runs the test binary anew for the death check instead of just forking, which
  // matters because the checked statement starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_TRUE(engine::OnMainThread());
  // The join belongs to the checked statement: it keeps the child process waiting until the worker
  // has made its forbidden change.
  EXPECT_DEATH(std::thread([] { engine::HierarchyChanged(); }).join(),
               "a change to the objects or scenes is for the main thread only");
}
