/*
 * Follows scenes through asynchronous loading, held activation, readiness checks by engine systems
 * and unloading. A load request returns an operation whose flag decides whether the built scene
 * may go live, and its progress and completion change only as frames are run. The fixture's own
 * scene counts as loaded throughout, so scenes loaded here start at index 1.
 */
#include "EngineFixture.h"

struct Marker : engine::Component {
  static inline int awakened = 0;
  void Awake() override { ++awakened; }
};

TEST_F(EngineTest, HeldActivationShowsNothingOfTheSceneUntilAllowed) {
  // The counter is static and outlives each test, so it is reset before use.
  Marker::awakened = 0;
  engine.scenes().Register("Stage1",
                           [](engine::Scene& s) { s.CreateObject("Court").AddComponent<Marker>(); });
  std::vector<std::string> loaded;
  engine.scenes().AddSceneLoaded([&](engine::Scene& s) { loaded.push_back(s.name()); });
  auto op = engine.scenes().LoadSceneAsync("Stage1");
  // Cleared before the first frame runs, since otherwise the scene could go live as soon as it is
  // built.
  op->allowSceneActivation = false;
  EXPECT_TRUE(engine.scenes().HeldScenes().empty());  // not built yet
  Frames(10);
  // Built and held: a renderer may get it ready, nothing of it runs.
  ASSERT_EQ(engine.scenes().HeldScenes().size(), 1u);
  EXPECT_EQ(engine.scenes().HeldScenes().front()->name(), "Stage1");
  // Progress stops at 0.9 while the scene is held; the rest comes with activation.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(Marker::awakened, 0);
  EXPECT_EQ(engine::GameObject::Find("Court"), nullptr);
  EXPECT_EQ(engine.scenes().sceneCount(), 1);
  EXPECT_TRUE(loaded.empty());

  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(Marker::awakened, 1);
  EXPECT_NE(engine::GameObject::Find("Court"), nullptr);
  EXPECT_EQ(loaded, std::vector<std::string>{"Stage1"});
  EXPECT_EQ(engine.scenes().GetSceneAt(1).name(), "Stage1");
  EXPECT_TRUE(engine.scenes().HeldScenes().empty());
}

TEST_F(EngineTest, AnAllowedActivationWaitsForTheSystemsToHaveTheSceneReady) {
  // A renderer still uploading the held scene's pictures holds it back; one that never gets
  // there holds it only for a bounded number of frames.
  struct Preparer : engine::EngineSystem {
    bool ready = false;
    bool ReadyToShow(const engine::Scene&) const override { return ready; }
  };
  struct Case {
    const char* name;
    int readyAfterFrames;  // -1: never
    int shownAfterFrames;
  };
  const int cap = engine::SceneManager::MaxFramesWaitingForReady;
  // With readiness after 5 frames, passes 0 to 4 run unready and the pass that starts with frames
  // == 5 is ready, so the scene shows after 6 frames. A system that is never ready delays it by
  // the cap, and the next frame shows it.
  const Case cases[] = {{"ready at once", 0, 1}, {"ready later", 5, 6}, {"never ready", -1, cap + 1}};
  for (const Case& c : cases) {
    // The same engine serves all the cases, so each one registers a scene under its own name.
    const std::string name = std::string("Stage ") + c.name;
    engine.scenes().Register(name, [](engine::Scene&) {});
    Preparer preparer;
    engine.AddSystem(preparer);
    auto op = engine.scenes().LoadSceneAsync(name);
    op->allowSceneActivation = false;
    Frames(2);  // built and held
    op->allowSceneActivation = true;
    int frames = 0;
    // The margin above the cap ends the loop even if the scene never activates, so the test fails
    // and does not hang.
    while (!op->isDone() && frames < cap + 5) {
      preparer.ready = c.readyAfterFrames >= 0 && frames >= c.readyAfterFrames;
      Frames(1);
      ++frames;
    }
    EXPECT_TRUE(op->isDone()) << c.name;
    EXPECT_EQ(frames, c.shownAfterFrames) << c.name;
    // The preparer is a local of this loop pass and has to leave the engine before it is
    // destroyed.
    engine.RemoveSystem(preparer);
  }
}

TEST_F(EngineTest, UnloadingRemovesTheSceneAndRaisesTheEvent) {
  engine.scenes().Register("Dialog", [](engine::Scene& s) { s.CreateObject("Panel"); });
  auto load = engine.scenes().LoadSceneAsync("Dialog");
  Frames(2);
  ASSERT_TRUE(load->isDone());
  std::vector<std::string> unloaded;
  engine.scenes().AddSceneUnloaded([&](const std::string& name) { unloaded.push_back(name); });
  auto op = engine.scenes().UnloadSceneAsync("Dialog");
  ASSERT_TRUE(op);
  EXPECT_NE(engine::GameObject::Find("Panel"), nullptr);  // gone at the end of the frame
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine::GameObject::Find("Panel"), nullptr);
  EXPECT_EQ(unloaded, std::vector<std::string>{"Dialog"});
  // The scene is already gone, so a second unload has nothing to do and returns null, not an
  // operation.
  EXPECT_EQ(engine.scenes().UnloadSceneAsync("Dialog"), nullptr);
}

TEST_F(EngineTest, LoadsFinishInTheOrderTheyWereAskedFor) {
  engine.scenes().Register("A", [](engine::Scene&) {});
  engine.scenes().Register("B", [](engine::Scene&) {});
  auto a = engine.scenes().LoadSceneAsync("A");
  auto b = engine.scenes().LoadSceneAsync("B");
  a->allowSceneActivation = false;
  Frames(5);
  // B has no hold of its own; it waits because A was asked for first. This keeps the scene indices
  // below in request order.
  EXPECT_FALSE(b->isDone());  // held behind A
  a->allowSceneActivation = true;
  Frames(3);
  ASSERT_TRUE(b->isDone());
  EXPECT_EQ(engine.scenes().GetSceneAt(1).name(), "A");
  EXPECT_EQ(engine.scenes().GetSceneAt(2).name(), "B");
}

TEST_F(EngineTest, AnUnknownSceneNeverLoads) {
  auto op = engine.scenes().LoadSceneAsync("NoSuchScene");
  Frames(3);
  // An unknown name still returns an operation that can be read, but it never completes, so a
  // caller waiting on isDone alone would wait for good.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine.scenes().sceneCount(), 1);
}
