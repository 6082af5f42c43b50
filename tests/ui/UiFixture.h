#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

// An engine on the manual clock, one running scene and the UI event system, on a 1080 x 1920
// screen (the reference layout, so canvas units are pixels unless a test changes the screen).
class UiTest : public ::testing::Test {
 protected:
  UiTest() : engine(std::make_unique<engine::ManualClock>()), events(engine) {
    engine::Screen::Set(1080, 1920);
    engine.scenes().Register("Test", [](engine::Scene&) {});
    scene = engine.scenes().LoadScene("Test");
  }
  ~UiTest() override { engine::Screen::Set(540, 960); }

  engine::GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
    auto& o = scene->CreateObject(name);
    o.AddComponent<engine::RectTransform>();
    auto& canvas = o.AddComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    o.AddComponent<engine::CanvasScaler>();
    if (raycaster) o.AddComponent<engine::GraphicRaycaster>();
    return o;
  }
  // A centred rectangle: position of its centre relative to the parent's centre, and its size.
  engine::GameObject& MakeRect(engine::GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
    auto& o = scene->CreateObject(name, &parent.transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
  }
  engine::UiImage& MakeImage(engine::GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
    return MakeRect(parent, name, pos, size).AddComponent<engine::UiImage>();
  }

  // Screen point of a canvas position (canvas centre = screen centre, scale 1).
  static glm::vec2 At(glm::vec2 canvasPos) { return canvasPos + glm::vec2(540.0f, 960.0f); }

  void Down(glm::vec2 p) { Pointer(engine::PointerAction::Down, p); }
  void MoveTo(glm::vec2 p) { Pointer(engine::PointerAction::Move, p); }
  void Up(glm::vec2 p) { Pointer(engine::PointerAction::Up, p); }
  void Tap(glm::vec2 p) {
    Down(p);
    Up(p);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.StepFrame();
  }
  // Frames until the condition holds; -1 after `limit` frames.
  template <class F>
  int FramesUntil(F&& condition, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      engine.StepFrame();
      if (condition()) return i;
    }
    return -1;
  }

  engine::Engine engine;
  engine::EventSystem events;
  engine::Scene* scene = nullptr;

 private:
  void Pointer(engine::PointerAction action, glm::vec2 p) {
    engine.input().Push({action, p, -1});
    engine.StepFrame();
  }
};
