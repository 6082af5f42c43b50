/*
 * Keeps one laid-out UI frame and uses it both to route input and to fill the draw list. PreUpdate
 * lays out again only if the hierarchy or the screen changed, then turns the mouse state into
 * press, move, release, scroll and key-button calls, each finding its target by raycast and
 * delivering through Execute. PostLateUpdate lays out anew, draws, and spends leftover preparation
 * time on a held scene. EndFrame drops the layout if it no longer matches. Between press and
 * release, the targets live in press_ and drag_ as Refs, because handlers may destroy objects at
 * any step.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
EventSystem* currentSystem = nullptr;
}

using namespace ui_events;

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  // The first instance stays current; one made while it lives does not replace it, and the
  // destructor clears the pointer only for its own instance.
  if (!currentSystem) currentSystem = this;
  engine_.AddSystem(*this);
}

EventSystem::~EventSystem() {
  engine_.RemoveSystem(*this);
  if (currentSystem == this) currentSystem = nullptr;
}

EventSystem* EventSystem::current() {
  return currentSystem;
}

FontLibrary& EventSystem::fonts() {
  if (!fonts_) fonts_ = std::make_unique<FontLibrary>();
  return *fonts_;
}

void EventSystem::BuildFrame() {
  frame_.Build(engine_.scenes().RunningScenes());
  // The version and screen size are the layout's stamp: FrameStillHolds compares both, so they
  // must be taken whenever frame_ is built.
  frameVersion_ = HierarchyVersion();
  frameScreen_ = {Screen::width(), Screen::height()};
}

bool EventSystem::FrameStillHolds() const {
  return frame_.valid() && frameVersion_ == HierarchyVersion() &&
         frameScreen_ == glm::ivec2(Screen::width(), Screen::height());
}

// Checks only that a layout exists, not that it is current. Raycasts made while handlers are
// changing the hierarchy therefore go on using the layout the input began with.
void EventSystem::EnsureFrame() {
  if (!frame_.valid()) BuildFrame();
}

GameObject* EventSystem::RaycastAt(glm::vec2 screen) {
  EnsureFrame();
  const UiFrame::Element* e = frame_.Raycast(screen);
  return e ? &e->graphic->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() {
  return RaycastAt(engine_.input().mousePosition()) != nullptr;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
  // A negative id stands for the mouse; a finger that is not among the current touches is over
  // nothing.
  if (fingerId < 0) return IsPointerOverGameObject();
  for (const Touch& t : engine_.input().touches())
    if (t.fingerId == fingerId) return RaycastAt(t.position) != nullptr;
  return false;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  if (object == selected_.Get()) return;
  GameObject* old = selected_.Get();
  // Stored before the handlers run, so they already see the new selection, and selecting the same
  // object again from inside one returns at once. Either side may be null, which Execute ignores.
  selected_ = object;
  Execute<SelectHandler>(old, [](SelectHandler& h) { h.OnDeselect(); });
  Execute<SelectHandler>(object, [](SelectHandler& h) { h.OnSelect(); });
}

void EventSystem::SetTextInputActive(bool active, const glm::vec4& rect) {
  // Only a repeated stop is dropped. A repeated start goes through, so the host can receive a new
  // rect while the field stays active.
  if (!active && !textInputActive_) return;
  textInputActive_ = active;
  if (textInputHook) textInputHook(active, rect);
}

void EventSystem::PreUpdate() {
  if (!FrameStillHolds()) BuildFrame();
  const Input& in = engine_.input();
  const glm::vec2 pos = in.mousePosition();
  const bool down = in.GetMouseButtonDown(), up = in.GetMouseButtonUp();
  if (down && up) {
    // Both inside one frame: still held means the release came first (a fast second tap).
    if (in.GetMouseButton()) {
      Release(pos);
      Press(pos);
    } else {
      Press(pos);
      Release(pos);
    }
  } else if (down) {
    Press(pos);
  }
  // Runs between press and release, so the last stretch of a drag is delivered before the drag
  // ends. After a whole tap within one frame it only updates the hover.
  Move(pos);
  if (up && !down) Release(pos);
  if (in.mouseScrollDelta() != glm::vec2(0.0f)) Scroll(pos, in.mouseScrollDelta());

  if (in.GetKeyDown(Key::Escape)) PressKeyButton(Button::KeyRole::Cancel);
  // While a field is being edited, Return ends the edit and Space types a space.
  const GameObject* editing = selected_.Get();
  if ((in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space)) &&
      !(editing && editing->GetComponent<InputField>()))
    PressKeyButton(Button::KeyRole::Submit);
}

void EventSystem::PressKeyButton(Button::KeyRole role) {
  const auto& nodes = frame_.nodes();
  // Walks the layout from front to back, so the top-most match wins. It returns right after the
  // click, and the nodes are not touched again once listeners have run.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    Button* button = it->object->GetComponent<Button>();
    if (!button || (button->keyRole != role && button->keyRole != Button::KeyRole::SubmitAndCancel)) continue;
    if (!button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
    // Only what a tap could reach: a dialog over the button, or its canvas switched off, hides
    // it from the keyboard too.
    GameObject* hit = RaycastAt(Apply(it->world, it->rect.center()));
    bool reachable = false;
    // The hit may be a child, such as the button's label, so its ancestors are searched for the
    // button. No hit at all counts as unreachable.
    for (GameObject* o = hit; o && !reachable; o = o->parentObject()) reachable = o == it->object;
    if (!reachable) continue;
    button->onClick.Invoke();
    return;
  }
}

void EventSystem::Scroll(glm::vec2 pos, glm::vec2 notches) {
  PointerEventData e;
  e.position = pos;
  e.scrollDelta = notches;
  e.hit = RaycastAt(pos);
  Execute<ScrollHandler>(FindHandler<ScrollHandler>(e.hit), [&](ScrollHandler& h) { h.OnScroll(e); });
}

void EventSystem::Press(glm::vec2 pos) {
  pointer_ = PointerEventData{};
  pointer_.position = pointer_.pressPosition = pos;
  GameObject* hit = RaycastAt(pos);
  pointer_.hit = hit;
  // A press anywhere else ends the selection (an input field loses focus and ends its edit).
  if (FindHandler<SelectHandler>(hit) != selected_.Get()) SetSelectedGameObject(nullptr);
  // A PointerDownHandler takes the press first; only without one does the nearest click handler
  // get it. The drag target is looked up separately, so a button inside a scrolling list leaves
  // press_ on the button and drag_ on the list.
  GameObject* target = FindHandler<PointerDownHandler>(hit);
  pointer_.pointerPress = target;
  if (target) {
    Execute<PointerDownHandler>(target, [&](PointerDownHandler& h) { h.OnPointerDown(pointer_); });
  } else {
    target = FindHandler<PointerClickHandler>(hit);
  }
  press_ = target;
  pointer_.pointerPress = target;
  GameObject* drag = FindHandler<DragHandler>(hit);
  drag_ = drag;
  pointer_.pointerDrag = drag;
  if (drag) Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
  pressed_ = true;
  eligibleForClick_ = true;
  lastPosition_ = pos;
}

void EventSystem::Move(glm::vec2 pos) {
  UpdateHover(RaycastAt(pos));
  if (!pressed_) return;
  pointer_.position = pos;
  pointer_.delta = pos - lastPosition_;
  GameObject* drag = drag_.Get();
  if (drag) {
    // With a threshold of 10, a press at (100, 100) moved to (106, 108) has gone exactly 10 and
    // starts the drag. Without the threshold it starts on the first Move, which follows the press
    // in the same PreUpdate.
    if (!pointer_.dragging &&
        (!pointer_.useDragThreshold || glm::length(pos - pointer_.pressPosition) >= dragThreshold)) {
      pointer_.dragging = true;
      Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnBeginDrag(pointer_); });
      // A drag takes the press over: the button under a scrolled list does not click.
      if (press_.Get() != drag) {
        Execute<PointerUpHandler>(press_.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(pointer_); });
        eligibleForClick_ = false;
        press_ = nullptr;
        pointer_.pointerPress = nullptr;
      }
    }
    // A pointer at rest sends no OnDrag. drag_ is read again because OnBeginDrag may have
    // destroyed its object.
    if (pointer_.dragging && pos != lastPosition_)
      Execute<DragHandler>(drag_.Get(), [&](DragHandler& h) { h.OnDrag(pointer_); });
  }
  lastPosition_ = pos;
}

void EventSystem::Release(glm::vec2 pos) {
  if (!pressed_) return;
  pointer_.position = pos;
  pointer_.delta = pos - lastPosition_;
  GameObject* press = press_.Get();
  Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(pointer_); });
  GameObject* hit = RaycastAt(pos);
  pointer_.hit = hit;
  // A click needs the release over the object that took the press; leaving it and coming
  // back before letting go still counts.
  GameObject* clickTarget = FindHandler<PointerClickHandler>(hit);
  // press_ is read a second time because OnPointerUp may have destroyed the object; the comparison
  // then fails and no click goes to the old pointer.
  if (press && press == press_.Get() && press == clickTarget && eligibleForClick_)
    Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(pointer_); });
  if (pointer_.dragging) Execute<DragHandler>(drag_.Get(), [&](DragHandler& h) { h.OnEndDrag(pointer_); });
  // Cleared only after the handlers, so OnPointerUp, OnPointerClick and OnEndDrag still see
  // whether a drag was under way.
  pressed_ = false;
  eligibleForClick_ = false;
  pointer_.dragging = false;
  press_ = nullptr;
  drag_ = nullptr;
  lastPosition_ = pos;
}

void EventSystem::UpdateHover(GameObject* hit) {
  std::vector<GameObject*> chain;
  // Hovering covers the hit object and its ancestors. Going from button A to button B in one panel
  // sends exit to A and enter to B, while the panel, present in both chains, gets nothing. A null
  // hit gives an empty chain, so everything still hovered gets its exit.
  for (GameObject* o = hit; o; o = o->parentObject()) chain.push_back(o);
  std::vector<GameObject*> old;
  for (const Ref<GameObject>& r : hovered_)
    if (GameObject* o = r.Get()) old.push_back(o);
  if (old == chain) return;
  for (GameObject* o : old)
    if (std::find(chain.begin(), chain.end(), o) == chain.end())
      Execute<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.OnPointerExit(pointer_); });
  for (GameObject* o : chain)
    if (std::find(old.begin(), old.end(), o) == old.end())
      Execute<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
  hovered_.assign(chain.begin(), chain.end());
}

void EventSystem::PostLateUpdate() {
  // Laid out without asking FrameStillHolds, because Update and LateUpdate may have moved things.
  // The next PreUpdate reuses this layout if it still holds.
  BuildFrame();
  drawList_.Clear();
  frame_.Draw(drawList_);
  PrepareHeldScene();
}

void EventSystem::PrepareHeldScene() {
  const std::vector<Scene*> held = engine_.scenes().HeldScenes();
  if (held.empty()) {
    heldScene_ = nullptr;
    heldDrawList_.Clear();
    return;
  }
  // Progress belongs to one scene: another one at the front starts again from element 0 with an
  // empty list.
  if (held.front() != heldScene_) {
    heldScene_ = held.front();
    heldNext_ = 0;
    heldDone_ = false;
    heldDrawList_.Clear();
  }
  PreparationBudget& budget = engine_.preparation();
  // Checked before the layout below, so a finished scene or a used-up budget costs no build.
  if (heldDone_ || !budget.Left()) return;
  UiFrame frame;
  frame.Build({held.front()}, true);
  const auto& elements = frame.elements();
  UiDrawList scratch;
  // heldNext_ survives between frames: if the budget ends after 15 of 40 elements, the next call
  // lays out again and resumes at index 15. The budget is asked before each element, so the last
  // text may overrun it. The quads in scratch are thrown away; the finished list comes from the
  // Draw below.
  while (heldNext_ < elements.size() && budget.Left()) {
    const UiFrame::Element& e = elements[heldNext_++];
    if (e.ctx.alpha > 0.0f && dynamic_cast<Text*>(e.graphic))
      budget.Spend([&] { e.graphic->Populate(e.ctx, scratch); });
  }
  heldDone_ = heldNext_ >= elements.size();
  // With its texts written, the whole of it costs little to lay down.
  if (heldDone_) frame.Draw(heldDrawList_);
}

void EventSystem::EndFrame() {
  // Scene unloads and destroys have just run: if they touched anything, nothing of this frame's
  // layout may be used again.
  if (!FrameStillHolds()) frame_.Invalidate();
}

std::vector<std::string> EventSystem::ActiveButtonNames() {
  EnsureFrame();
  // Where a press on each laid-out object would land.
  std::unordered_map<const GameObject*, glm::vec2> centres;
  for (const UiFrame::Node& n : frame_.nodes()) centres[n.object] = Apply(n.world, n.rect.center());
  // A button missing from the layout, or whose centre hits nothing, counts as not covered and is
  // still listed, unlike in PressKeyButton. A hit on the button or one of its descendants does not
  // cover it either.
  auto covered = [&](GameObject& button) {
    auto it = centres.find(&button);
    if (it == centres.end()) return false;
    GameObject* hit = RaycastAt(it->second);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
      if (&t->gameObject() == &button) return false;
    return hit != nullptr;  // something else catches the press
  };
  std::vector<std::string> names;
  for (Scene* scene : engine_.scenes().RunningScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      for (Button* b : root->GetComponentsInChildren<Button>())
        if (b->IsActiveAndEnabled() && b->IsInteractable() && !covered(b->gameObject()))
          names.push_back(b->gameObject().name());
  return names;
}

// Searches from the front, so of several objects with one name the top-most active one answers.
// Activity is asked of the object itself, since the layout may be older than its last switch.
std::optional<glm::vec2> EventSystem::LocateActiveUi(std::string_view name) {
  EnsureFrame();
  const auto& nodes = frame_.nodes();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->object->name() == name && it->object->activeInHierarchy())
      return Apply(it->world, it->rect.center());
  return std::nullopt;
}

}  // namespace engine
